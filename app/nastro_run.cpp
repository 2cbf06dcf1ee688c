// nastro-run: runs a program file on a tape file without a window, as the window
// would after loading both, and prints where the machine stopped. Made for checking
// many student programs from a script.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"
#include "core/run.h"
#include "files/errors.h"
#include "files/program.h"
#include "files/tape.h"

namespace {

using namespace nastro;

constexpr int kHalted = 0;
constexpr int kStepLimit = 1;
constexpr int kFailed = 2;
constexpr int kLoop = 3;
constexpr int64_t kDefaultMaxSteps = 100'000'000;

constexpr std::string_view kUsage =
    "Uso: nastro-run [--max-steps N] [--no-loop-check] [--tape-out FILE] PROGRAMMA.mdt "
    "[NASTRO.dat]\n"
    "\n"
    "Esegue il programma sul nastro (senza file di nastro: su un nastro vuoto) partendo\n"
    "dallo stato della prima regola, con la testina sulla cella 0, finché nessuna regola\n"
    "si applica, finché la macchina ripete una configurazione già vista (stato, testina e\n"
    "ogni cella: non si fermerà mai) o finché sono stati eseguiti N passi.\n"
    "\n"
    "  --max-steps N     numero massimo di passi (predefinito 100000000; 0: nessun limite)\n"
    "  --no-loop-check   non cerca i cicli infiniti: si ferma solo al limite di passi\n"
    "  --tape-out FILE   scrive anche il nastro finale in FILE, come file di nastro\n"
    "  -h, --help        mostra questo aiuto\n"
    "\n"
    "Stampa cinque righe: stato, passi, esito (fermata, ciclo o limite), testina, nastro;\n"
    "poi, alla fermata o su un ciclo, una sesta riga, motivo, che ne dice la ragione.\n"
    "Codice di uscita: 0 se la macchina si è fermata, 1 se ha raggiunto il limite di\n"
    "passi, 2 in caso di errore, 3 se ripete all'infinito un ciclo.\n";

struct TOptions {
  int64_t MaxSteps = kDefaultMaxSteps;
  bool LoopCheck = true;
  std::optional<std::string> TapeOut;
  std::string Program;
  std::optional<std::string> Tape;
};

// The message boxes' texts use CR LF; a terminal wants LF.
void PrintError(std::string_view message) {
  std::string text;
  for (size_t i = 0; i < message.size(); ++i)
    if (!(message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n'))
      text += message[i];
  std::cerr << text << '\n';
}

int UsageError(std::string_view problem) {
  std::cerr << "nastro-run: " << problem << "\n\n" << kUsage;
  return kFailed;
}

std::optional<int64_t> ParseCount(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

// Parses the command line into options; an error text when it does not fit.
std::optional<std::string> ParseArguments(int argc, char** argv, TOptions& options, bool& help) {
  std::vector<std::string> positional;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (optionsEnd || arg == "-" || !arg.starts_with('-')) {
      positional.emplace_back(arg);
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
    if (arg == "--no-loop-check") {
      options.LoopCheck = false;
      continue;
    }
    // "--name value" or "--name=value".
    std::string_view name = arg, value;
    bool hasValue = false;
    if (const size_t eq = arg.find('='); eq != arg.npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    if (name != "--max-steps" && name != "--tape-out")
      return "opzione sconosciuta: " + std::string(arg);
    if (!hasValue) {
      if (i + 1 >= argc) return "manca il valore di " + std::string(name);
      value = argv[++i];
    }
    if (name == "--max-steps") {
      const std::optional<int64_t> steps = ParseCount(value);
      if (!steps)
        return "--max-steps vuole un numero intero non negativo, non \"" + std::string(value) +
               "\"";
      options.MaxSteps = *steps;
    } else {
      if (value.empty()) return "--tape-out vuole il nome di un file";
      options.TapeOut = std::string(value);
    }
  }
  if (positional.empty()) return "manca il file del programma";
  if (positional.size() > 2) return "troppi argomenti: " + positional[2];
  options.Program = positional[0];
  if (positional.size() == 2) options.Tape = positional[1];
  return std::nullopt;
}

int Run(int argc, char** argv) {
  TOptions options;
  bool help = false;
  if (const std::optional<std::string> problem = ParseArguments(argc, argv, options, help))
    return UsageError(*problem);
  if (help) {
    std::cout << kUsage;
    return kHalted;
  }

  TMachine machine;
  try {
    if (!LoadProgram(machine, options.Program)) {
      PrintError(kProgramLoadError);
      return kFailed;
    }
    if (options.Tape && !LoadInput(machine, *options.Tape)) {
      PrintError(kTapeLoadError);
      return kFailed;
    }
  } catch (const TNastroError& e) {
    PrintError(e.what());
    return kFailed;
  }
  // As the window after both loads: the first rule's state, the head on cell 0.
  machine.ResetTape();
  machine.SetCurrentState(machine.Rules().empty() ? "" : machine.Rules().front().CurState);

  const TRunResult run = RunMachine(machine, {options.MaxSteps, options.LoopCheck});
  const char* outcome = run.End == TRunEnd::Halt   ? "fermata"
                        : run.End == TRunEnd::Loop ? "ciclo"
                                                   : "limite";
  std::cout << "stato: " << machine.CurrentState() << '\n'
            << "passi: " << run.Steps << '\n'
            << "esito: " << outcome << '\n'
            << "testina: " << machine.HeadPos() << '\n'
            << "nastro: " << TapeCells(WorkCells(machine)) << '\n';
  if (run.End == TRunEnd::Halt)
    std::cout << "motivo: nessuna regola per lo stato " << run.Halt.State << " e il simbolo "
              << (run.Halt.Symbol.empty() ? "_" : run.Halt.Symbol) << '\n';
  if (run.End == TRunEnd::Loop)
    std::cout << "motivo: dal passo " << run.Mu << " ripete un ciclo di " << run.Lambda
              << " passi\n";
  std::cout << std::flush;

  if (options.TapeOut) {
    try {
      SaveTape(WorkCells(machine), *options.TapeOut);
    } catch (const TNastroError& e) {
      PrintError(e.what());
      return kFailed;
    }
  }
  return run.End == TRunEnd::Halt ? kHalted : run.End == TRunEnd::Loop ? kLoop : kStepLimit;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "nastro-run: " << e.what() << '\n';
    return kFailed;
  }
}
