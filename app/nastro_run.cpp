// nastro-run: runs a program file on a tape file without a window, as the window
// would after loading both, and prints where the machine stopped. Made for checking
// many student programs from a script.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/check_command.h"
#include "app/cli.h"
#include "app/diagram_command.h"
#include "app/storia_command.h"
#include "core/machine.h"
#include "core/run.h"
#include "core/warnings.h"
#include "files/errors.h"
#include "files/program.h"
#include "files/tape.h"
#include "nastro_version.h"

namespace {

using namespace nastro;
using cli::PrintError;

constexpr int kHalted = 0;
constexpr int kStepLimit = 1;
constexpr int kFailed = cli::kFailed;
constexpr int kLoop = 3;
constexpr int64_t kDefaultMaxSteps = 100'000'000;

constexpr std::string_view kUsage =
    "Uso: nastro-run [--max-steps N] [--no-loop-check] [--tape-out FILE] PROGRAMMA.mdt "
    "[NASTRO.dat]\n"
    "     nastro-run --check CASI.casi [--csv FILE] [--coverage] [--max-steps N]\n"
    "                [--no-loop-check] PROGRAMMA.mdt...\n"
    "     nastro-run --diagram FILE PROGRAMMA.mdt\n"
    "     nastro-run --storia FILE.png [opzioni] PROGRAMMA.mdt [NASTRO.dat]\n"
    "\n"
    "Esegue il programma sul nastro (senza file di nastro: su un nastro vuoto) partendo\n"
    "dallo stato della prima regola, con la testina sulla cella 0, finché nessuna regola\n"
    "si applica, finché la macchina ripete una configurazione già vista (stato, testina e\n"
    "ogni cella: non si fermerà mai) o finché sono stati eseguiti N passi.\n"
    "\n"
    "  --max-steps N     numero massimo di passi (predefinito 100000000; 0: nessun limite)\n"
    "  --no-loop-check   non cerca i cicli infiniti: si ferma solo al limite di passi\n"
    "  --tape-out FILE   scrive anche il nastro finale in FILE, come file di nastro\n"
    "  --storia FILE     scrive anche la storia del nastro in FILE (.png): una riga per\n"
    "                    passo dall'alto in basso, una colonna per cella, la testina in\n"
    "                    rosso; per le esecuzioni lunghe righe scelte a intervalli regolari\n"
    "  --diagram FILE    non esegue: scrive il diagramma degli stati in FILE\n"
    "                    (.svg, .png o .dot secondo l'estensione)\n"
    "  -h, --help        mostra questo aiuto\n"
    "  --version         mostra la versione\n"
    "\n"
    "Stampa cinque righe: stato, passi, esito (fermata, ciclo o limite), testina, nastro;\n"
    "poi, alla fermata o su un ciclo, una sesta riga, motivo, che ne dice la ragione;\n"
    "infine una riga avviso per ogni regola che non si applica mai, stato che nessuna\n"
    "regola raggiunge o movimento che non è >, < o - (la testina resta ferma), e una\n"
    "se la testina ha fatto il giro del nastro circolare di 99999 celle.\n"
    "Codice di uscita: 0 se la macchina si è fermata, 1 se ha raggiunto il limite di\n"
    "passi, 2 in caso di errore, 3 se ripete all'infinito un ciclo.\n"
    "\n"
    "Con --check prova ogni programma su ogni caso del file di casi, come una singola\n"
    "esecuzione, e stampa per ogni programma i casi superati e i casi sbagliati.\n"
    "  --csv FILE        scrive anche il registro dei risultati in FILE (CSV con \";\")\n"
    "  --coverage        elenca anche le regole che nessun caso ha usato\n"
    "Codice di uscita: 0 se tutti i casi sono superati, 4 se qualcuno non lo è, 2 se il\n"
    "file di casi o la riga di comando sono sbagliati.\n";

struct TOptions {
  int64_t MaxSteps = kDefaultMaxSteps;
  bool LoopCheck = true;
  std::optional<std::string> TapeOut;
  std::string Program;
  std::optional<std::string> Tape;
};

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
    cli::TValueOption option = cli::SplitOption(arg);
    if (option.Name != "--max-steps" && option.Name != "--tape-out")
      return "opzione sconosciuta: " + std::string(arg);
    if (std::optional<std::string> problem = cli::TakeValue(argc, argv, i, option)) return problem;
    if (option.Name == "--max-steps") {
      if (std::optional<std::string> problem = cli::ParseMaxSteps(option.Value, options.MaxSteps))
        return problem;
    } else {
      if (option.Value.empty()) return "--tape-out vuole il nome di un file";
      options.TapeOut = std::string(option.Value);
    }
  }
  if (positional.empty()) return "manca il file del programma";
  if (positional.size() > 2) return "troppi argomenti: " + positional[2];
  options.Program = positional[0];
  if (positional.size() == 2) options.Tape = positional[1];
  return std::nullopt;
}

int Run(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "nastro-run " << kVersion << '\n';
    return kHalted;
  }
  // "--storia FILE" is taken out first: the run then reads its arguments as always.
  std::vector<char*> args(argv, argv + argc);
  std::optional<std::string> storia;
  if (const std::optional<std::string> problem = TakeStoriaOption(args, storia))
    return cli::UsageError(*problem, kUsage);
  argc = static_cast<int>(args.size());
  argv = args.data();
  if (storia && StoriaWithoutRun(args))
    return cli::UsageError("--storia si usa con un'esecuzione, non con --check o --diagram",
                           kUsage);
  if (IsCheckCommand(argc, argv)) return RunCheckCommand(argc, argv, kUsage);
  if (const std::optional<int> status = RunDiagramCommand(argc, argv, kUsage)) return *status;
  TOptions options;
  bool help = false;
  if (const std::optional<std::string> problem = ParseArguments(argc, argv, options, help))
    return cli::UsageError(*problem, kUsage);
  if (help) {
    std::cout << kUsage;
    return kHalted;
  }

  TMachine machine;
  const std::string* loading = &options.Program;  // named when memory runs out
  try {
    if (!LoadProgram(machine, options.Program)) {
      PrintError(kProgramLoadError);
      return kFailed;
    }
    if (options.Tape) loading = &*options.Tape;
    if (options.Tape && !LoadInput(machine, *options.Tape)) {
      PrintError(kTapeLoadError);
      return kFailed;
    }
  } catch (const TNastroError& e) {
    PrintError(e.what());
    return kFailed;
  } catch (const std::bad_alloc&) {
    PrintError(FileError("caricare", *loading, kOutOfMemoryReason).what());
    return kFailed;
  }
  // As the window after both loads: the first rule's state, the head on cell 0.
  machine.ResetTape();
  machine.SetCurrentState(machine.Rules().empty() ? "" : machine.Rules().front().CurState);

  TRunResult run;
  try {
    run = RunMachine(machine, {options.MaxSteps, options.LoopCheck});
  } catch (const std::bad_alloc&) {
    PrintError("Impossibile eseguire il programma \"" + options.Program +
               "\": memoria insufficiente.");
    return kFailed;
  }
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
              << (run.Lambda == 1 ? " passo\n" : " passi\n");
  std::cout << WarningLines(machine.Rules());
  // The tape is a ring: on an endless tape this run would have gone otherwise.
  if (machine.HeadWentRound()) std::cout << "avviso: la testina ha fatto il giro del nastro\n";
  std::cout << std::flush;

  if (options.TapeOut) {
    try {
      // Standard output is written to as it is; every other name is saved as a file.
      if (*options.TapeOut == "/dev/stdout")
        std::cout << TapeText(WorkCells(machine)) << std::flush;
      else
        SaveTape(WorkCells(machine), *options.TapeOut);
    } catch (const TNastroError& e) {
      PrintError(e.what());
      return kFailed;
    } catch (const std::bad_alloc&) {
      PrintError(FileError("scrivere", *options.TapeOut, kOutOfMemoryReason).what());
      return kFailed;
    }
  }
  if (storia && !WriteStoriaOfRun(machine, *storia)) return kFailed;
  return run.End == TRunEnd::Halt ? kHalted : run.End == TRunEnd::Loop ? kLoop : kStepLimit;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "nastro-run: memoria insufficiente.\n";
    return kFailed;
  } catch (const std::exception& e) {
    std::cerr << "nastro-run: " << e.what() << '\n';
    return kFailed;
  }
}
