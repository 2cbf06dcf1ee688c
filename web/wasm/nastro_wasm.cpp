// The simulator's C++ compiled to WebAssembly: the same engine and the same file
// readers as the desktop, called from JavaScript. Files are paths in Emscripten's file
// system (the page writes what the user picked there; the tests reach the real disk).
#include <emscripten/bind.h>

#include <new>
#include <string>

#include "core/machine.h"
#include "core/run.h"
#include "files/errors.h"
#include "files/program.h"
#include "files/tape.h"

namespace {

using namespace nastro;
using emscripten::val;

// A message in place of a result: the same Italian text the desktop shows.
val Failure(std::string_view message) {
  val result = val::object();
  result.set("error", std::string(message));
  return result;
}

// Loads both files and runs the program from the first rule's state with the head on
// cell 0, as a single run of nastro-run does. tapePath "" runs on a blank tape.
val RunFiles(const std::string& programPath, const std::string& tapePath, double maxSteps,
             bool loopCheck) {
  TMachine machine;
  try {
    if (!LoadProgram(machine, programPath)) return Failure(kProgramLoadError);
    if (!tapePath.empty() && !LoadInput(machine, tapePath)) return Failure(kTapeLoadError);
  } catch (const TNastroError& e) {
    return Failure(e.what());
  } catch (const std::bad_alloc&) {
    return Failure(FileError("caricare", programPath, kOutOfMemoryReason).what());
  }
  machine.ResetTape();
  machine.SetCurrentState(machine.Rules().empty() ? "" : machine.Rules().front().CurState);
  TRunResult run;
  try {
    run = RunMachine(machine, {static_cast<int64_t>(maxSteps), loopCheck});
  } catch (const std::bad_alloc&) {
    return Failure("Impossibile eseguire il programma \"" + programPath +
                   "\": memoria insufficiente.");
  }
  val result = val::object();
  result.set("state", machine.CurrentState());
  result.set("steps", static_cast<double>(run.Steps));
  result.set("end", std::string(run.End == TRunEnd::Halt   ? "fermata"
                                : run.End == TRunEnd::Loop ? "ciclo"
                                                           : "limite"));
  result.set("head", machine.HeadPos());
  result.set("tape", WorkTapeCells(machine));
  result.set("mu", static_cast<double>(run.Mu));
  result.set("lambda", static_cast<double>(run.Lambda));
  result.set("haltState", run.Halt.State);
  result.set("haltSymbol", run.Halt.Symbol);
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(nastro) {
  emscripten::function("runFiles", &RunFiles);
}
