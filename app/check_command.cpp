/*
 * Runs the --check command: it reads and validates the options, expands folders into sorted .mdt
 * programs, and refuses any output file that is the same file as an input. It then reads the case
 * file and runs every program on every case while a progress thread draws on standard error. Last,
 * it prints a report and can write a ";"-separated gradebook and one feedback text per program.
 * The helpers shorten tapes, states and symbols for report lines, and count points per case,
 * giving zero to a program that failed to load. TProgress shares an atomic counter through
 * options.Done and must be destroyed before the report is printed, so its line is erased first.
 */
#include "app/check_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <thread>

#include "app/cli.h"
#include "core/text.h"
#include "core/warnings.h"
#include "files/errors.h"
#include "files/tape.h"
#include "files/textfile.h"

namespace nastro {

namespace {

constexpr int kAllPassed = 0;
constexpr int kFailed = cli::kFailed;
// Kept apart from kFailed (2) so a script can tell a program that fails cases from a bad command
// line or file.
constexpr int kSomeFailed = 4;

// A command names at most this many programs, folders expanded: a class or several.
constexpr size_t kMostPrograms = 10'000;
// A case runs at most a day of wall time.
constexpr double kMostSeconds = 86'400;

// Report lines stay under 200 characters: tapes and state names are cut to these.
constexpr size_t kTapeChars = 36;
constexpr size_t kStateChars = 20;
constexpr size_t kSymbolChars = 20;
// Spreadsheets hold at most 32,767 characters in a cell.
constexpr size_t kCsvFieldChars = 32'000;

// The --time-limit value in milliseconds; an error text when it is not a number of
// seconds above zero and at most a day.
std::optional<std::string> ParseSeconds(std::string_view value, std::chrono::milliseconds& out) {
  double seconds = 0;
  // from_chars takes no leading "+" or spaces, so "+5" and " 5" are refused along with any
  // trailing text.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // Written as !(seconds > 0) so that NaN, which compares false, is refused too; "inf" fails the
  // upper bound instead.
  if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
      !(seconds > 0) || seconds > kMostSeconds)
    return "--time-limit vuole un numero di secondi maggiore di 0 e al massimo 86400, non \"" +
           std::string(value) + "\"";
  // Truncates to whole milliseconds but never below 1, so a tiny positive value cannot become a
  // zero limit: "1.5" gives 1500 ms, and "0.0004" gives 0.4, which is raised to 1 ms.
  out = std::chrono::milliseconds(std::max<int64_t>(1, static_cast<int64_t>(seconds * 1000)));
  return std::nullopt;
}

// A gradebook field as spreadsheets read it: cut to what a cell holds, kept as text
// when it would be taken for a formula, quoted when it holds the separator, a quote
// or a line break.
std::string CsvField(std::string_view raw) {
  std::string text(raw);
  // Over the cell limit the text is cut, and the note reports the full size of raw in bytes.
  if (text.size() > kCsvFieldChars) {
    size_t end = kCsvFieldChars;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end) +
           " \u2026 (tagliato: " + ThousandsText(static_cast<int64_t>(raw.size())) + " caratteri)";
  }
  // A leading = + - @ tab or CR would make a spreadsheet read the cell as a formula; the
  // apostrophe keeps it text, so "-1" becomes "'-1".
  if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos)
    text.insert(0, "'");
  // Only a field holding ";", a quote, CR or LF is wrapped in quotes; anything else goes out as it
  // is.
  if (text.find_first_of(";\"\r\n") == text.npos) return text;
  std::string field = "\"";
  for (char c : text) {
    // Inner quotes are doubled: a"b becomes "a""b".
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

// Joins the fields with ";", each passed through CsvField, and ends the row with LF.
void AppendRow(std::string& csv, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) csv += ';';
    first = false;
    csv += CsvField(field);
  }
  csv += '\n';
}

int CasePoints(const TProgramResult& program, const std::vector<TCase>& cases, size_t i) {
  // LoadError is tested first, so program.Cases[i] is read only for a program that loaded.
  return !program.LoadError && program.Cases[i].Passed ? cases[i].Points : 0;
}

int EarnedPoints(const TProgramResult& program, const std::vector<TCase>& cases) {
  int points = 0;
  for (size_t i = 0; i < cases.size(); ++i) points += CasePoints(program, cases, i);
  return points;
}

int MaxPoints(const std::vector<TCase>& cases) {
  int points = 0;
  for (const TCase& c : cases) points += c.Points;
  return points;
}

// "N/M" and, with points, ", P/Q punti".
std::string Score(const TProgramResult& program, const std::vector<TCase>& cases, bool points) {
  // For example "7/10" and, with points, "7/10, 14/20 punti".
  std::string text = std::to_string(program.Passed()) + "/" + std::to_string(cases.size());
  if (points)
    text += ", " + std::to_string(EarnedPoints(program, cases)) + "/" +
            std::to_string(MaxPoints(cases)) + " punti";
  return text;
}

std::string ShortState(const std::string& state) {
  return CutText(state, kStateChars);
}

// What the case expects, shortened for a line.
std::string ExpectedShort(const TCase& c) {
  // A loop expectation shows as "ciclo" and any-tape as "*"; an expected state is added after " |
  // ".
  std::string text = c.Expect == TCaseExpect::Loop      ? "ciclo"
                     : c.Expect == TCaseExpect::AnyTape ? "*"
                                                        : ShortTape(c.Tape, kTapeChars);
  if (c.State) text += " | " + ShortState(*c.State);
  return text;
}

// What the run gave, shortened for a line.
std::string GotShort(const TCaseResult& got) {
  const std::string where = ShortTape(got.Tape, kTapeChars) + " | " + ShortState(got.State);
  // A normal halt shows only "tape | state"; any other outcome puts its name in front, as "NAME
  // (tape | state)".
  if (got.Outcome == TCaseOutcome::Halted) return where;
  return std::string(OutcomeName(got.Outcome)) + " (" + where + ")";
}

std::string InputShort(const TCase& c) {
  return ShortTape(SymbolsAsTapeCells(c.Input), kTapeChars);
}

std::string StepsText(int64_t steps) {
  return std::to_string(steps) + (steps == 1 ? " passo" : " passi");
}

// The reason of the halt or loop, cut like the rest of the line.
std::string ReasonShort(const TCaseResult& got) {
  // A halt is explained from the state and symbol that had no rule; other outcomes use
  // CaseReasonText, which may be empty, and callers then skip the "motivo" line.
  if (got.Outcome == TCaseOutcome::Halted)
    return "nessuna regola per lo stato " + ShortState(got.Halt.State) + " e il simbolo " +
           CutText(WrittenSymbol(got.Halt.Symbol), kSymbolChars);
  return CaseReasonText(got);
}

// Every line of a message, indented.
void AppendIndented(std::string& out, std::string_view message, std::string_view indent) {
  // "a\nb\n" gives "  a\n  b\n": a trailing newline adds no empty indented line, but an empty line
  // in the middle keeps its indent.
  while (!message.empty()) {
    const size_t end = message.find('\n');
    out += indent;
    out += message.substr(0, end);
    out += '\n';
    message = end == message.npos ? std::string_view() : message.substr(end + 1);
  }
}

// The expected tape and the one the run left hold the same characters, cut into cells
// differently: the lines alone would look alike to the eye.
bool SameButForSpaces(const TCase& c, const TCaseResult& got) {
  // Applies only when a tape was expected, the run halted and the tapes differ as text.
  if (c.Expect != TCaseExpect::Tape || got.Outcome != TCaseOutcome::Halted || c.Tape == got.Tape)
    return false;
  // With spaces removed "1 1" and "11" compare equal, which is the case this note exists for.
  auto joined = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  return joined(c.Tape) == joined(got.Tape);
}

// The warnings of symbols no rule knows, at most three, then how many more.
void AppendSymbolWarnings(std::string& out, const TProgramResult& program,
                          const std::vector<TCase>& cases) {
  const std::vector<TSymbolWarning> warnings = UnknownSymbols(program.Rules, cases);
  std::set<std::string, std::less<>> known;
  // Both the read and the written symbol of each rule count as known.
  for (const TRule& rule : program.Rules) known.insert({rule.ReadSym, rule.WriteSym});
  constexpr size_t kShown = 3;
  // Prints at most kShown warnings; the rest are only counted on the line after the loop.
  for (size_t i = 0; i < std::min(kShown, warnings.size()); ++i) {
    const std::string& symbol = warnings[i].Symbol;
    out += "  attenzione: riga " + std::to_string(warnings[i].Line) + ": il simbolo \"" +
           CutText(symbol, kSymbolChars) + "\" non è letto né scritto da nessuna regola";
    // A word whose every letter is a symbol of the rules was meant as separate cells.
    const bool split = symbol.size() > 1 && std::all_of(symbol.begin(), symbol.end(), [&](char c) {
                         return known.contains(std::string_view(&c, 1));
                       });
    if (split) {
      std::string cells;
      // The hint shows at most the first 10 characters, followed by an ellipsis when the symbol is
      // longer.
      for (char c : symbol.substr(0, kSymbolChars / 2))
        cells += (cells.empty() ? "" : " ") + std::string(1, c);
      if (symbol.size() > kSymbolChars / 2) cells += " \u2026";
      out += " (forse \"" + cells + "\": celle separate da spazi)";
    }
    out += '\n';
  }
  if (warnings.size() > kShown)
    out += "  attenzione: e altri " + std::to_string(warnings.size() - kShown) +
           " simboli che nessuna regola legge o scrive\n";
}

// The file name under --feedback for a program: its path with "/" as "_", ".txt"
// in place of ".mdt".
std::string FeedbackName(std::string path) {
  while (path.starts_with("./")) path.erase(0, 2);
  while (path.starts_with('/')) path.erase(0, 1);
  // For example "./a/b/es1.mdt" becomes "a/b/es1" after the strips above, then "a_b_es1" here.
  if (path.ends_with(".mdt")) path.resize(path.size() - 4);
  std::replace(path.begin(), path.end(), '/', '_');
  // A name that ends up empty or starts with "." (a hidden file) gets "programma" in front, so
  // ".mdt" becomes "programma".
  if (path.empty() || path.starts_with('.')) path.insert(0, "programma");
  return path;
}

// Progress on standard error while a class is checked, when it is a terminal: the
// programs and cases done and an estimate of the time left, rewritten in place.
class TProgress {
 public:
  // Without a terminal, or with no work, no thread starts and the destructor returns at once; the
  // zero test also keeps Show from dividing by FCases = 0.
  TProgress(size_t programs, size_t casesEach) : FPrograms(programs), FCases(casesEach) {
    if (!::isatty(STDERR_FILENO) || programs * casesEach == 0) return;
    FStart = std::chrono::steady_clock::now();
    // Starting a thread can throw; the check then runs without progress.
    try {
      FThread = std::thread([this] { Show(); });
    } catch (const std::exception&) {
      // No progress, the same check.
    }
  }
  // Sets FEnd under the lock so Show's wait sees it, joins, then blanks the widest line Show drew.
  // FWidth is read only after the join, so there is no race on it.
  ~TProgress() {
    if (!FThread.joinable()) return;
    {
      std::lock_guard lock(FLock);
      FEnd = true;
    }
    FWake.notify_all();
    FThread.join();
    std::cerr << '\r' << std::string(FWidth, ' ') << '\r' << std::flush;
  }
  // The pointer is valid only while this object lives.
  std::atomic<size_t>* Counter() { return &FDone; }

 private:
  void Show() {
    std::unique_lock lock(FLock);
    // wait_for returns false on each 250 ms timeout, which redraws the line, and returns true once
    // FEnd is set.
    while (!FWake.wait_for(lock, std::chrono::milliseconds(250), [this] { return FEnd; })) {
      const size_t done = FDone.load(), total = FPrograms * FCases;
      const double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
      // Whole programs done is estimated as done / FCases, which assumes every program counts the
      // same number of cases.
      std::string line = "verifica: programmi " + std::to_string(done / FCases) + " su " +
                         std::to_string(FPrograms) + ", casi " + std::to_string(done) + " su " +
                         std::to_string(total);
      // Remaining time is elapsed × left / done, plus 1: after 30 s with 100 of 400 cases done,
      // 30×300/100 + 1 = 91 s.
      if (done > 0 && done < total)
        line += ", circa " +
                std::to_string(static_cast<int64_t>(elapsed * double(total - done) / double(done)) +
                               1) +
                " s alla fine";
      // Pads to the widest line so far, so a shorter line drawn after '\r' covers the end of a
      // longer one.
      FWidth = std::max(FWidth, line.size());
      line.resize(FWidth, ' ');
      std::cerr << '\r' << line << std::flush;
    }
  }

  size_t FPrograms, FCases;
  // Atomic because the checking code adds to it through Counter() while Show reads it without the
  // lock.
  std::atomic<size_t> FDone{0};
  std::chrono::steady_clock::time_point FStart;
  std::mutex FLock;
  std::condition_variable FWake;
  // Guarded by FLock and set only by the destructor.
  bool FEnd = false;
  size_t FWidth = 0;
  std::thread FThread;
};

}  // namespace

const cli::TCommand& CheckCommand() {
  // The table is built once, on first call, and shared by usage printing and parsing.
  static const cli::TCommand command{
      "--check",
      "nastro-run --check CASI.casi [--csv FILE] [--feedback CARTELLA] [--coverage]\n"
      "                [--max-steps N] [--no-loop-check] [--time-limit SECONDI]\n"
      "                PROGRAMMA.mdt|CARTELLA...",
      {
          {"--check", "CASI.casi", ""},
          {"--csv", "FILE", "scrive anche il registro dei risultati in FILE (CSV con \";\")"},
          {"--feedback", "CARTELLA", "scrive in CARTELLA un file di testo per ogni programma"},
          {"--coverage", "", "elenca anche le regole che nessun caso ha usato"},
          {"--max-steps", "N", ""},
          {"--no-loop-check", "", ""},
          {"--time-limit", "SECONDI",
           "ferma ogni caso dopo SECONDI di tempo (\"limite di tempo\")"},
      },
      "Con --check prova ogni programma su ogni caso del file di casi, come una singola\n"
      "esecuzione, e stampa per ogni programma i casi superati e i casi sbagliati. Una\n"
      "cartella vale per tutti i file .mdt che contiene, anche nelle sottocartelle.\n"
      "Codice di uscita: 0 se tutti i casi sono superati, 4 se qualcuno non lo è, 2 se il\n"
      "file di casi o la riga di comando sono sbagliati o un file non si può scrivere.\n"};
  return command;
}

// A name that is not a folder, including one that does not exist, is kept as given, so its error
// shows up later as that program's load error.
std::vector<std::string> ExpandPrograms(const std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  std::vector<std::string> programs;
  for (const std::string& name : names) {
    std::error_code error;
    // The error_code overload does not throw; a failed test counts as "not a folder".
    if (!fs::is_directory(name, error)) {
      programs.push_back(name);
    } else {
      std::vector<std::string> found;
      fs::recursive_directory_iterator it(name, fs::directory_options::skip_permission_denied,
                                          error);
      for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        std::error_code kind;
        if (path.extension() == ".mdt" && it->is_regular_file(kind)) found.push_back(path.string());
        // Stops walking once the total would pass the limit; the check after the branch then
        // throws.
        if (found.size() + programs.size() > kMostPrograms) break;
      }
      if (error) throw FileError("leggere", name, error.value());
      // Sorted within each folder only, so folders keep their order on the command line.
      std::sort(found.begin(), found.end());
      programs.insert(programs.end(), found.begin(), found.end());
    }
    if (programs.size() > kMostPrograms)
      throw TNastroError("Troppi programmi da verificare: al massimo " +
                         ThousandsText(static_cast<int64_t>(kMostPrograms)) + " per comando.");
  }
  return programs;
}

std::string InputAt(const std::string& target, const std::vector<std::string>& inputs) {
  const std::optional<TFileIdentity> written = FileIdentity(target);
  // A target that does not exist yet has no identity, so it cannot be an input.
  if (!written) return "";
  for (const std::string& input : inputs)
    if (FileIdentity(input) == written) return input;
  return "";
}

std::string CheckReport(const std::vector<TProgramResult>& results, const std::vector<TCase>& cases,
                        const TReportOptions& options) {
  std::string out;
  for (const TProgramResult& program : results) {
    out += program.Program + ": " + Score(program, cases, options.Points) + "\n";
    // A program that failed to load shows its indented error in place of coverage, warnings and
    // cases.
    if (program.LoadError) {
      AppendIndented(out, *program.LoadError, "  ");
      continue;
    }
    if (options.Coverage) {
      out += "  regole mai usate:";
      const std::vector<size_t> unused = UnusedRules(program.Cases, program.Rules.size());
      for (size_t rule : unused) out += " " + RuleText(program.Rules[rule]);
      out += unused.empty() ? " nessuna\n" : "\n";
    }
    AppendSymbolWarnings(out, program, cases);
    out += WarningLines(program.Rules, "  ");
    // program.Cases is indexed in step with cases, one result per case in the same order.
    for (size_t i = 0; i < cases.size(); ++i) {
      const TCaseResult& got = program.Cases[i];
      if (got.Passed) continue;
      out += "  riga " + std::to_string(cases[i].Line) + ": atteso " + ExpectedShort(cases[i]) +
             ", ottenuto " + GotShort(got) + " dopo " + StepsText(got.Steps) + "\n";
      if (const std::string reason = ReasonShort(got); !reason.empty())
        out += "    motivo: " + reason + "\n";
      if (SameButForSpaces(cases[i], got))
        out +=
            "    nota: gli stessi caratteri divisi in celle diverse (\"11\" è una cella sola, \"1 "
            "1\" "
            "sono due)\n";
    }
  }
  return out;
}

std::string CheckCsv(const std::vector<TProgramResult>& results, const std::vector<TCase>& cases) {
  // A UTF-8 mark first: without it some spreadsheets take the file for a legacy
  // code page and garble accented names.
  std::string csv = "\xEF\xBB\xBF";
  AppendRow(csv, {"programma", "riga", "ingresso", "atteso", "stato atteso", "ottenuto", "stato",
                  "passi", "esito", "motivo", "punti", "ok"});
  // The highest possible score is the same for every program, so it is computed once.
  const int most = MaxPoints(cases);
  for (const TProgramResult& program : results) {
    std::string loadError;
    if (program.LoadError) {
      loadError = *program.LoadError;
      // Newlines become spaces so the error reads as one line in the cell.
      std::replace(loadError.begin(), loadError.end(), '\n', ' ');
    }
    for (size_t i = 0; i < cases.size(); ++i) {
      const TCase& c = cases[i];
      const std::string line = std::to_string(c.Line);
      const std::string input = CaseInputText(c);
      const std::string expected = c.Expect == TCaseExpect::Loop      ? "ciclo"
                                   : c.Expect == TCaseExpect::AnyTape ? "*"
                                                                      : ShowTape(c.Tape);
      const std::string expectedState = c.State.value_or("");
      // A program that did not load gets one row per case, marked "errore", with zero points and
      // zero passed.
      if (program.LoadError) {
        AppendRow(csv, {program.Program, line, input, expected, expectedState, "", "", "", "errore",
                        loadError, "0", "0"});
        continue;
      }
      const TCaseResult& got = program.Cases[i];
      AppendRow(
          csv, {program.Program, line, input, expected, expectedState, ShowTape(got.Tape),
                got.State, std::to_string(got.Steps), OutcomeName(got.Outcome), CaseReasonText(got),
                std::to_string(CasePoints(program, cases, i)), got.Passed ? "1" : "0"});
    }
    const int passed = program.Passed();
    const int points = EarnedPoints(program, cases);
    // The summary row puts "totale" in the "riga" column, and the program's points and passed
    // count in the last two columns.
    AppendRow(csv, {program.Program, "totale", "", "", "", "", "", "",
                    "superati " + std::to_string(passed) + " su " + std::to_string(cases.size()) +
                        ", " + std::to_string(points) + " su " + std::to_string(most) + " punti",
                    loadError, std::to_string(points), std::to_string(passed)});
  }
  return csv;
}

std::string FeedbackText(const TProgramResult& program, const std::vector<TCase>& cases,
                         bool points) {
  std::string text = "Programma: " + program.Program + "\n";
  if (program.LoadError) {
    text += "\nIl programma non è stato verificato:\n";
    AppendIndented(text, *program.LoadError, "  ");
    return text;
  }
  text +=
      "Casi superati: " + std::to_string(program.Passed()) + " su " + std::to_string(cases.size());
  if (points)
    text += " (punti " + std::to_string(EarnedPoints(program, cases)) + " su " +
            std::to_string(MaxPoints(cases)) + ")";
  text += "\n";
  bool header = false;
  for (size_t i = 0; i < cases.size(); ++i) {
    const TCaseResult& got = program.Cases[i];
    if (got.Passed) continue;
    if (!header) text += "\nCasi sbagliati:\n";
    header = true;
    text += "\n- riga " + std::to_string(cases[i].Line) + " del file di casi\n";
    text += "  ingresso: " + InputShort(cases[i]) + "\n";
    text += "  atteso:   " + ExpectedShort(cases[i]) + "\n";
    text += "  ottenuto: " + GotShort(got) + " dopo " + StepsText(got.Steps) + "\n";
    if (const std::string reason = ReasonShort(got); !reason.empty())
      text += "  motivo:   " + reason + "\n";
  }
  if (!header) text += "\nTutti i casi sono superati.\n";
  return text;
}

int RunCheckCommand(const cli::TArguments& args, std::string_view usage) {
  if (args.Help) {
    std::cout << usage;
    return kAllPassed;
  }
  const std::string casesPath = args.Value("--check").value_or("");
  if (casesPath.empty()) return cli::UsageError("--check vuole il nome di un file", usage);
  // An option given as "--csv=" has an empty value and is refused here, before anything is read.
  for (const char* name : {"--csv", "--feedback"})
    if (args.Value(name) && args.Value(name)->empty())
      return cli::UsageError(std::string(name) + (std::string_view(name) == "--csv"
                                                      ? " vuole il nome di un file"
                                                      : " vuole il nome di una cartella"),
                             usage);
  TCheckOptions options;
  if (const std::optional<std::string> steps = args.Value("--max-steps"))
    if (std::optional<std::string> problem = cli::ParseMaxSteps(*steps, options.MaxSteps))
      return cli::UsageError(*problem, usage);
  if (const std::optional<std::string> seconds = args.Value("--time-limit"))
    if (std::optional<std::string> problem = ParseSeconds(*seconds, options.TimeLimit))
      return cli::UsageError(*problem, usage);
  options.LoopCheck = !args.Has("--no-loop-check");
  if (args.Positional.empty())
    return cli::UsageError("manca almeno un file di programma da verificare", usage);

  std::vector<std::string> programs;
  try {
    programs = ExpandPrograms(args.Positional);
  } catch (const TNastroError& e) {
    cli::PrintError(e.what());
    return kFailed;
  }
  if (programs.empty()) {
    std::cerr << "Nessun file .mdt da verificare nelle cartelle indicate.\n";
    return kFailed;
  }

  // The targets are refused before anything runs, so that nothing is printed or written
  // when one of them is an input.
  std::vector<std::string> inputs = programs;
  // The case file counts as an input, so no output may overwrite it.
  inputs.push_back(casesPath);
  std::vector<std::string> feedbackFiles;
  const std::optional<std::string> csv = args.Value("--csv");
  const std::optional<std::string> feedback = args.Value("--feedback");
  auto refuse = [](std::string_view what, const std::string& target, const std::string& input) {
    std::cerr << what << " \"" << target << "\" è uno dei file di ingresso del comando (\"" << input
              << "\"): scegli un altro nome. Nessun file è stato scritto.\n";
    return kFailed;
  };
  if (csv)
    if (const std::string input = InputAt(*csv, inputs); !input.empty())
      return refuse("Il registro", *csv, input);
  if (feedback) {
    if (const std::string input = InputAt(*feedback, inputs); !input.empty())
      return refuse("La cartella dei commenti", *feedback, input);
    std::set<std::string> taken;
    for (const std::string& program : programs) {
      std::string name = FeedbackName(program);
      // A clash gets "-2", "-3" and so on: "a/b.mdt" and "a_b.mdt" both give "a_b", so the second
      // becomes "a_b-2".
      for (int k = 2; !taken.insert(name).second; ++k)
        name = FeedbackName(program) + "-" + std::to_string(k);
      // feedbackFiles is filled in program order and is indexed later by the same position as
      // results.
      feedbackFiles.push_back(*feedback + "/" + name + ".txt");
      if (const std::string input = InputAt(feedbackFiles.back(), inputs); !input.empty())
        return refuse("Il file di commento", feedbackFiles.back(), input);
      // Compared only when the gradebook already exists, since a missing file has no identity to
      // match.
      if (csv && FileIdentity(*csv) && FileIdentity(*csv) == FileIdentity(feedbackFiles.back()))
        return refuse("Il file di commento", feedbackFiles.back(), *csv);
    }
  }

  try {
    TCaseFile file = ReadCaseFile(casesPath);
    // The reference file is known only once the case file is read, so the gradebook is checked
    // against it here, still before any program runs.
    if (!file.Reference.empty()) {
      inputs.push_back(file.Reference);
      if (csv)
        if (const std::string input = InputAt(*csv, {file.Reference}); !input.empty())
          return refuse("Il registro", *csv, input);
    }
    ApplyReference(file, options);
    std::vector<TProgramResult> results;
    {
      TProgress progress(programs.size(), file.Cases.size());
      options.Done = progress.Counter();
      results = CheckPrograms(programs, file.Cases, options);
    }
    const TReportOptions report{args.Has("--coverage"), file.HasPoints};
    std::cout << CheckReport(results, file.Cases, report) << std::flush;
    if (csv) WriteTextFile(*csv, CheckCsv(results, file.Cases));
    if (feedback) {
      std::error_code error;
      // create_directory leaves an existing folder alone and makes only the last level, not
      // missing parents.
      std::filesystem::create_directory(*feedback, error);
      for (size_t p = 0; p < results.size(); ++p)
        WriteTextFile(feedbackFiles[p], FeedbackText(results[p], file.Cases, file.HasPoints));
    }
    // The status is 0 only when every program passed every case of the file.
    const bool allPassed = std::all_of(results.begin(), results.end(), [&](const auto& program) {
      return program.Passed() == static_cast<int>(file.Cases.size());
    });
    return allPassed ? kAllPassed : kSomeFailed;
  } catch (const TNastroError& e) {
    cli::PrintError(e.what());
    return kFailed;
  } catch (const std::bad_alloc&) {
    std::cerr << "Memoria insufficiente: la verifica con il file di casi \"" << casesPath
              << "\" si è fermata.\n";
    return kFailed;
  }
}

}  // namespace nastro
