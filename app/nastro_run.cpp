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
#include "app/compare_command.h"
#include "app/storia_command.h"
#if defined(NASTRO_RUN_PICTURES)
#include "app/diagram_command.h"
#else
#include "app/picture_runner.h"
#endif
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

// Exit statuses of the plain run. Failure shares cli::kFailed (2) with the other commands.
constexpr int kHalted = 0;
constexpr int kStepLimit = 1;
constexpr int kFailed = cli::kFailed;
constexpr int kLoop = 3;
constexpr int64_t kDefaultMaxSteps = 100'000'000;

// The plain run: a program on a tape.
const cli::TCommand kRunCommand{
    "",
    "nastro-run [--max-steps N] [--no-loop-check] [--tape-out FILE] PROGRAMMA.mdt [NASTRO.dat]",
    {
        {"--max-steps", "N", "numero massimo di passi (predefinito 100000000; 0: nessun limite)"},
        {"--no-loop-check", "", "non cerca i cicli infiniti: si ferma solo al limite di passi"},
        {"--tape-out", "FILE", "scrive anche il nastro finale in FILE, come file di nastro"},
        {"--storia", "FILE",
         "scrive anche la storia del nastro in FILE (.png): una riga per passo dall'alto in "
         "basso, una colonna per cella, la testina in rosso; per le esecuzioni lunghe righe "
         "scelte a intervalli regolari"},
    },
    "Esegue il programma sul nastro (senza file di nastro: su un nastro vuoto) partendo\n"
    "dallo stato della prima regola, con la testina sulla cella 0, finché nessuna regola\n"
    "si applica, finché la macchina ripete una configurazione già vista (stato, testina e\n"
    "ogni cella: non si fermerà mai) o finché sono stati eseguiti N passi.\n"
    "Stampa cinque righe: stato, passi, esito (fermata, ciclo o limite), testina, nastro;\n"
    "poi, alla fermata o su un ciclo, una sesta riga, motivo, che ne dice la ragione;\n"
    "infine una riga avviso per ogni regola che non si applica mai, stato che nessuna\n"
    "regola raggiunge o movimento che non è >, < o - (la testina resta ferma), e una\n"
    "se la testina ha fatto il giro del nastro circolare di 99999 celle.\n"
    "Codice di uscita: 0 se la macchina si è fermata, 1 se ha raggiunto il limite di\n"
    "passi, 2 in caso di errore, 3 se ripete all'infinito un ciclo.\n"};

// Its options are read by the diagram command itself; listed here for the usage.
const cli::TCommand kDiagramCommand{
    "--diagram",
    "nastro-run --diagram FILE PROGRAMMA.mdt",
    {
        {"--diagram", "FILE",
         "non esegue: scrive il diagramma degli stati in FILE (.svg, .png o .dot)"},
    },
    ""};

// Every command of the runner, the plain run first: one entry each.
const std::vector<cli::TCommand>& Commands() {
  // Built once, on the first call. cli::Usage and the help text list the commands in this order.
  static const std::vector<cli::TCommand> commands = {kRunCommand, CheckCommand(), CompareCommand(),
                                                      kDiagramCommand};
  return commands;
}

const std::string& Usage() {
  static const std::string usage = cli::Usage(Commands());
  return usage;
}

struct TOptions {
  // Default of 10^8 steps; "--max-steps 0" lifts the limit, as the usage says.
  int64_t MaxSteps = kDefaultMaxSteps;
  bool LoopCheck = true;
  std::optional<std::string> TapeOut;
  std::optional<std::string> Storia;  // the tape's history as a picture
  std::string Program;
  // Without a tape file the program runs on a blank tape.
  std::optional<std::string> Tape;
};

// The plain run's options; an error text when they do not fit.
std::optional<std::string> ReadRunOptions(const cli::TArguments& args, TOptions& options) {
  if (const std::optional<std::string> steps = args.Value("--max-steps"))
    if (std::optional<std::string> problem = cli::ParseMaxSteps(*steps, options.MaxSteps))
      return problem;
  options.LoopCheck = !args.Has("--no-loop-check");
  if (const std::optional<std::string> out = args.Value("--tape-out")) {
    if (out->empty()) return "--tape-out vuole il nome di un file";
    options.TapeOut = *out;
  }
  if (const std::optional<std::string> storia = args.Value("--storia")) {
    if (std::optional<std::string> problem = StoriaFileProblem(*storia)) return problem;
    options.Storia = *storia;
  }
  const std::vector<std::string>& positional = args.Positional;
  if (positional.empty()) return "manca il file del programma";
  // The program and an optional tape are the only positional arguments; the first one too many is
  // named in the error.
  if (positional.size() > 2) return "troppi argomenti: " + positional[2];
  options.Program = positional[0];
  if (positional.size() == 2) options.Tape = positional[1];
  return std::nullopt;
}

int Run(int argc, char** argv) {
  // Only a lone "--version" is answered, before any command is selected or parsed.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "nastro-run " << kVersion << '\n';
    return kHalted;
  }
  const std::string& usage = Usage();
  const cli::TCommand& command = cli::SelectCommand(Commands(), argc, argv);
  // With picture support, RunDiagramCommand returns nothing when --diagram is absent, and parsing
  // continues below. Without it, the process is replaced by nastro-run-pictures, which returns
  // only on failure.
  if (command.Selector == kDiagramCommand.Selector) {
#if defined(NASTRO_RUN_PICTURES)
    if (const std::optional<int> status = RunDiagramCommand(argc, argv, usage)) return *status;
#else
    return RunPictureRunner(argv);
#endif
  }
  cli::TArguments args;
  if (std::optional<std::string> problem =
          cli::ParseArguments(command, Commands(), argc, argv, args))
    return cli::UsageError(*problem, usage);
  // Check and compare print their own help, so they are handed off before the plain run's help.
  if (command.Selector == CheckCommand().Selector) return RunCheckCommand(args, usage);
  if (command.Selector == CompareCommand().Selector) return RunCompareCommand(args, usage);
  if (args.Help) {
    std::cout << usage;
    return kHalted;
  }
  TOptions options;
  if (const std::optional<std::string> problem = ReadRunOptions(args, options))
    return cli::UsageError(*problem, usage);
#if !defined(NASTRO_RUN_PICTURES)
  // Options are checked here first, so a bad command line is reported without starting the picture
  // runner.
  if (options.Storia) return RunPictureRunner(argv);
#endif

  TMachine machine;
  // Moved to the tape's name before the tape loads, so an out-of-memory message names the file
  // that was being read.
  const std::string* loading = &options.Program;  // named when memory runs out
  try {
    if (!LoadProgram(machine, options.Program)) {
      PrintError(ProgramLoadErrorText(options.Program));
      return kFailed;
    }
    if (options.Tape) loading = &*options.Tape;
    if (options.Tape && !LoadInput(machine, *options.Tape)) {
      PrintError(TapeLoadErrorText(*options.Tape));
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
  std::cout << "stato: " << machine.CurrentState() << '\n'
            << "passi: " << run.Steps << '\n'
            << "esito: " << OutcomeName(run.End) << '\n'
            << "testina: " << machine.HeadPos() << '\n'
            << "nastro: " << WorkTapeCells(machine) << '\n';
  // The reason line is printed only for a halt or a proven loop; a step limit has none.
  if (run.End == TRunEnd::Halt) std::cout << "motivo: " << HaltReasonText(run.Halt) << '\n';
  if (run.End == TRunEnd::Loop)
    std::cout << "motivo: " << LoopReasonText(run.Mu, run.Lambda) << '\n';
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
#if defined(NASTRO_RUN_PICTURES)
  // A failed picture gives status 2, even when the machine halted.
  if (options.Storia && !WriteStoriaOfRun(machine, *options.Storia)) return kFailed;
#endif
  // Halt gives 0 and Loop gives 3; any other end is taken as the step limit, 1.
  return run.End == TRunEnd::Halt ? kHalted : run.End == TRunEnd::Loop ? kLoop : kStepLimit;
}

}  // namespace

// Last resort: any exception Run lets out becomes a message on standard error and status 2.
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
