#include "app/check_command.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>

#include "app/cli.h"
#include "core/warnings.h"
#include "files/errors.h"
#include "files/textfile.h"

namespace nastro {

namespace {

constexpr int kAllPassed = 0;
constexpr int kFailed = cli::kFailed;
constexpr int kSomeFailed = 4;

struct TCheckArguments {
  std::string Cases;
  std::optional<std::string> Csv;
  int64_t MaxSteps = 100'000'000;
  bool LoopCheck = true;
  bool Coverage = false;
  std::vector<std::string> Programs;
};

// An error text when the command line does not fit.
std::optional<std::string> ParseArguments(int argc, char** argv, TCheckArguments& args,
                                          bool& help) {
  bool optionsEnd = false, hasCases = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnd || arg == "-" || !arg.starts_with('-')) {
      args.Programs.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      help = true;
      return std::nullopt;
    }
    if (arg == "--coverage") {
      args.Coverage = true;
      continue;
    }
    if (arg == "--no-loop-check") {
      args.LoopCheck = false;
      continue;
    }
    cli::TValueOption option = cli::SplitOption(arg);
    const std::string_view name = option.Name;
    if (name == "--tape-out") return "--tape-out non si usa con --check";
    if (name != "--check" && name != "--csv" && name != "--max-steps")
      return "opzione sconosciuta: " + std::string(arg);
    if (std::optional<std::string> problem = cli::TakeValue(argc, argv, i, option)) return problem;
    const std::string_view value = option.Value;
    if (name == "--max-steps") {
      if (std::optional<std::string> problem = cli::ParseMaxSteps(value, args.MaxSteps))
        return problem;
    } else if (value.empty()) {
      return std::string(name) + " vuole il nome di un file";
    } else if (name == "--check") {
      if (hasCases) return "--check si indica una volta sola";
      hasCases = true;
      args.Cases = std::string(value);
    } else {
      args.Csv = std::string(value);
    }
  }
  if (args.Programs.empty()) return "manca almeno un file di programma da verificare";
  return std::nullopt;
}

// A gradebook field, quoted as spreadsheets read it when it holds the separator,
// a quote or a line break.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(";\"\r\n") == text.npos) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

void AppendRow(std::string& csv, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) csv += ';';
    first = false;
    csv += CsvField(field);
  }
  csv += '\n';
}

}  // namespace

bool IsCheckCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") return false;
    if (arg == "--check" || arg.starts_with("--check=")) return true;
  }
  return false;
}

std::string CheckReport(const std::vector<TProgramResult>& results, const std::vector<TCase>& cases,
                        bool coverage) {
  std::string out;
  for (const TProgramResult& program : results) {
    out += program.Program + ": " + std::to_string(program.Passed()) + "/" +
           std::to_string(cases.size()) + "\n";
    if (coverage && !program.LoadError) {
      out += "  regole mai usate:";
      const std::vector<size_t> unused = UnusedRules(program.Cases, program.Rules.size());
      for (size_t rule : unused) out += " " + RuleText(program.Rules[rule]);
      out += unused.empty() ? " nessuna\n" : "\n";
    }
    if (!program.LoadError) out += WarningLines(program.Rules, "  ");
    if (program.LoadError) {
      std::string_view message = *program.LoadError;
      while (!message.empty()) {
        const size_t end = message.find('\n');
        out += "  ";
        out += message.substr(0, end);
        out += '\n';
        message = end == message.npos ? std::string_view() : message.substr(end + 1);
      }
      continue;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
      const TCaseResult& got = program.Cases[i];
      if (got.Passed) continue;
      out += "  riga " + std::to_string(cases[i].Line) + ": atteso " + CaseExpectedText(cases[i]) +
             ", ottenuto " + CaseGotText(got) + " dopo " + std::to_string(got.Steps) +
             (got.Steps == 1 ? " passo\n" : " passi\n");
    }
  }
  return out;
}

std::string CheckCsv(const std::vector<TProgramResult>& results, const std::vector<TCase>& cases) {
  // A UTF-8 mark first: without it some spreadsheets take the file for a legacy
  // code page and garble accented names.
  std::string csv = "\xEF\xBB\xBF";
  AppendRow(csv, {"programma", "riga", "ingresso", "atteso", "ottenuto", "stato", "passi", "esito",
                  "ok"});
  for (const TProgramResult& program : results)
    for (size_t i = 0; i < cases.size(); ++i) {
      const std::string line = std::to_string(cases[i].Line);
      const std::string input = CaseInputText(cases[i]);
      const std::string expected = CaseExpectedText(cases[i]);
      if (program.LoadError) {
        AppendRow(csv, {program.Program, line, input, expected, "", "", "", "errore", "0"});
        continue;
      }
      const TCaseResult& got = program.Cases[i];
      AppendRow(csv, {program.Program, line, input, expected, ShowTape(got.Tape), got.State,
                      std::to_string(got.Steps), OutcomeName(got.Outcome), got.Passed ? "1" : "0"});
    }
  return csv;
}

int RunCheckCommand(int argc, char** argv, std::string_view usage) {
  TCheckArguments args;
  bool help = false;
  if (const std::optional<std::string> problem = ParseArguments(argc, argv, args, help))
    return cli::UsageError(*problem, usage);
  if (help) {
    std::cout << usage;
    return kAllPassed;
  }
  std::vector<TCase> cases;
  try {
    cases = ReadCasesFile(args.Cases);
  } catch (const TNastroError& e) {
    std::cerr << e.what() << '\n';
    return kFailed;
  }
  TCheckOptions options;
  options.MaxSteps = args.MaxSteps;
  options.LoopCheck = args.LoopCheck;
  const std::vector<TProgramResult> results = CheckPrograms(args.Programs, cases, options);
  std::cout << CheckReport(results, cases, args.Coverage) << std::flush;
  if (args.Csv) {
    try {
      WriteTextFile(*args.Csv, CheckCsv(results, cases));
    } catch (const TNastroError& e) {
      std::cerr << e.what() << '\n';
      return kFailed;
    }
  }
  const bool allPassed = std::all_of(results.begin(), results.end(), [&](const auto& program) {
    return program.Passed() == static_cast<int>(cases.size());
  });
  return allPassed ? kAllPassed : kSomeFailed;
}

}  // namespace nastro
