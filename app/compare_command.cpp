/*
 * Runs the --compare command: it reads and checks every option first, then loads the reference
 * program, settles the input alphabet, bounds the number of inputs, compares each program with
 * ComparePrograms and prints one verdict per program. The alphabet is settled before
 * CompareInputCount and CompareInput are called, because both depend on it. ParseAlphabet reads
 * the option, and ResultText formats how one run ended. The exit status is 0, 4 or cli::kFailed,
 * and a program that does not load also counts as differing.
 */
#include "app/compare_command.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/check_command.h"
#include "check/compare.h"
#include "core/text.h"
#include "files/errors.h"
#include "files/program.h"
#include "files/tape.h"

namespace nastro {

namespace {

constexpr int kAllAgree = 0;
constexpr int kFailed = cli::kFailed;
// Returned when any program differs from the reference or fails to load.
constexpr int kSomeDiffer = 4;
// Upper bound for --max-length. The error text below writes 64 out literally, so the two must
// change together.
constexpr int kMostLength = 64;
// Width to which a final tape is shortened in each verdict line.
constexpr size_t kTapeChars = 36;

// The alphabet as written ("0 1", "a b _"): the symbols of a tape text, in order,
// each once; an error text when it does not read as a tape.
std::optional<std::string> ParseAlphabet(const std::string& text, std::vector<std::string>& out) {
  // An empty symbol list is rejected just like unreadable text, because no inputs could be built
  // from it.
  const std::optional<std::vector<std::string>> symbols = ParseTapeText(text);
  if (!symbols || symbols->empty())
    return "--alphabet vuole dei simboli separati da spazi, come in un nastro (\"0 1\"), non \"" +
           text + "\"";
  // Appends only symbols not already in out, keeping the first occurrence: "0 1 0" gives {"0",
  // "1"}.
  for (const std::string& s : *symbols)
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  return std::nullopt;
}

// Both parts are shortened, the tape to kTapeChars and the state to 20 characters. A halted run
// shows only "tape | state"; any other outcome puts its name first, as "name (tape | state)".
std::string ResultText(const TCaseResult& r) {
  const std::string where = ShortTape(r.Tape, kTapeChars) + " | " + CutText(r.State, 20);
  if (r.Outcome == TCaseOutcome::Halted) return where;
  return std::string(OutcomeName(r.Outcome)) + " (" + where + ")";
}

}  // namespace

const cli::TCommand& CompareCommand() {
  static const cli::TCommand command{
      "--compare",
      "nastro-run --compare RIFERIMENTO.mdt [--alphabet \"0 1\"] [--max-length N]\n"
      "                [--states] [--max-steps N] [--no-loop-check] PROGRAMMA.mdt|CARTELLA...",
      {
          {"--compare", "RIFERIMENTO.mdt", ""},
          {"--alphabet", "SIMBOLI", "i simboli degli ingressi, in ordine (predefiniti: i letti)"},
          {"--max-length", "N", "la lunghezza massima degli ingressi (predefinita 8)"},
          {"--states", "", "confronta anche lo stato in cui le macchine si fermano"},
          {"--max-steps", "N", ""},
          {"--no-loop-check", "", ""},
      },
      "Con --compare esegue il programma di riferimento e ogni programma su ogni ingresso\n"
      "fatto dei simboli dell'alfabeto, dalla lunghezza 1 alla massima, i più corti prima,\n"
      "e per ogni programma dice se è uguale al riferimento o il primo ingresso su cui è\n"
      "diverso (uno si ferma e l'altro no, o i nastri finali sono diversi).\n"
      "Codice di uscita: 0 se tutti sono uguali al riferimento, 4 se qualcuno è diverso,\n"
      "2 se il riferimento non si carica o la riga di comando è sbagliata.\n"};
  return command;
}

int RunCompareCommand(const cli::TArguments& args, std::string_view usage) {
  if (args.Help) {
    std::cout << usage;
    return kAllAgree;
  }
  // A missing value and an empty value both end in the same usage error.
  const std::string referencePath = args.Value("--compare").value_or("");
  if (referencePath.empty()) return cli::UsageError("--compare vuole il nome di un file", usage);
  TCompareOptions options;
  if (const std::optional<std::string> steps = args.Value("--max-steps"))
    if (std::optional<std::string> problem = cli::ParseMaxSteps(*steps, options.Run.MaxSteps))
      return cli::UsageError(*problem, usage);
  options.Run.LoopCheck = !args.Has("--no-loop-check");
  options.States = args.Has("--states");
  if (const std::optional<std::string> length = args.Value("--max-length")) {
    const std::optional<int64_t> n = cli::ParseCount(*length);
    // The range is checked before the cast, so the value always fits in an int.
    if (!n || *n < 1 || *n > kMostLength)
      return cli::UsageError(
          "--max-length vuole un numero intero da 1 a 64, non \"" + *length + "\"", usage);
    options.MaxLength = static_cast<int>(*n);
  }
  if (const std::optional<std::string> alphabet = args.Value("--alphabet"))
    if (std::optional<std::string> problem = ParseAlphabet(*alphabet, options.Alphabet))
      return cli::UsageError(*problem, usage);
  if (args.Positional.empty())
    return cli::UsageError("manca almeno un file di programma da confrontare", usage);

  // Loading and comparing run inside the try: a TNastroError or running out of memory ends the
  // command with kFailed.
  try {
    std::optional<std::vector<TRule>> reference = ReadProgramFile(referencePath);
    if (!reference) {
      cli::PrintError("Il programma di riferimento non si carica.\r\n" +
                      ProgramLoadErrorText(referencePath));
      return kFailed;
    }
    // A program with no rules could not define a single run, so it is refused like one that does
    // not load.
    if (reference->empty()) {
      cli::PrintError("Il programma di riferimento \"" + referencePath + "\" non ha regole.");
      return kFailed;
    }
    // When --alphabet is not given, the inputs use the symbols the reference reads. If that is
    // still empty, no inputs can be made.
    if (options.Alphabet.empty()) options.Alphabet = ReadSymbols(*reference);
    if (options.Alphabet.empty()) {
      cli::PrintError(
          "Il programma di riferimento legge solo celle vuote: indica gli ingressi "
          "con --alphabet.");
      return kFailed;
    }
    // An empty count means too many inputs. This is checked before any program is expanded or run,
    // and it is why the dereference of the same call below always has a value.
    if (!CompareInputCount(options.Alphabet.size(), options.MaxLength))
      return cli::UsageError(
          "troppi ingressi da provare con " + std::to_string(options.Alphabet.size()) +
              " simboli fino alla lunghezza " + std::to_string(options.MaxLength) +
              ": al massimo " + ThousandsText(static_cast<int64_t>(kMostCompareInputs)),
          usage);
    const std::vector<std::string> programs = ExpandPrograms(args.Positional);
    const uint64_t inputs = *CompareInputCount(options.Alphabet.size(), options.MaxLength);
    const std::vector<TCompareResult> results = ComparePrograms(*reference, programs, options);
    bool allAgree = true;
    // The verdicts are collected into one string and written with a single flush once every
    // program is done.
    std::string out;
    for (const TCompareResult& r : results) {
      out += r.Program + ": ";
      if (r.LoadError) {
        allAgree = false;
        out += "errore\n";
        std::string_view message = *r.LoadError;
        // Each line of the load error is indented by two spaces and ends with a newline, the last
        // one included: "a\nb" becomes "  a\n  b\n".
        while (!message.empty()) {
          const size_t end = message.find('\n');
          out += "  " + std::string(message.substr(0, end)) + "\n";
          message = end == message.npos ? std::string_view() : message.substr(end + 1);
        }
      } else if (!r.Difference) {
        out += "uguale al riferimento su tutti i " + ThousandsText(static_cast<int64_t>(inputs)) +
               " ingressi\n";
      } else {
        allAgree = false;
        std::string input;
        // Difference identifies the first differing input. CompareInput rebuilds its symbols, and
        // each is printed in its written form, separated by spaces and cut to 40 characters.
        for (const std::string& s : CompareInput(options.Alphabet, *r.Difference))
          input += (input.empty() ? "" : " ") + std::string(WrittenSymbol(s));
        out += "diverso su \"" + CutText(input, 40) + "\": atteso " + ResultText(r.Expected) +
               ", ottenuto " + ResultText(r.Got) + "\n";
      }
    }
    std::cout << out << std::flush;
    return allAgree ? kAllAgree : kSomeDiffer;
  } catch (const TNastroError& e) {
    cli::PrintError(e.what());
    return kFailed;
  } catch (const std::bad_alloc&) {
    std::cerr << "Memoria insufficiente: il confronto con \"" << referencePath
              << "\" si è fermato.\n";
    return kFailed;
  }
}

}  // namespace nastro
