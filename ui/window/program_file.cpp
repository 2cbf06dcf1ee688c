// Loading and saving programs (.mdt).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/errors.h"
#include "files/program.h"
#include "ui/logic/window_rules.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

bool TfrmMain::LoadProgram(const std::string& name) {
  // Read and parse first: a file that is refused, or cannot be read, changes nothing.
  std::optional<std::vector<TRule>> rules = ReadProgramFile(name);
  if (!rules) {
    FDialogs.MessageBox(ProgramLoadErrorText(name), std::string(kErrorCaption),
                        MB_OK | MB_ICONERROR);
    return false;
  }
  // The machine first: when memory runs out it is put back, the error report says so, and
  // the window has not changed either.
  ApplyProgram(FMachine, std::move(*rules));
  // The strip keeps its texts: they are the tape the user typed, which a program load
  // must not lose (the next "Reset" reads the strip onto the tape).
  ClearSymbolWidgets();
  ClearStateWidgets();
  UpdateComboSymbol();
  UpdateComboState();
  return true;
}

void TfrmMain::SaveProgram(const std::string& name) {
  // Refuses, with nothing written, a program that could not be loaded back.
  nastro::SaveProgram(FMachine.Rules(), name);
}

void TfrmMain::btnLoadProgramClick() {
  dlgLoad.DefaultExt = ".mdt";
  dlgLoad.FilterName = "Programma MdT";
  dlgLoad.FilterPattern = "*.mdt";
  const std::optional<std::string> name = FDialogs.OpenFile(dlgLoad);
  if (!name) return;
  if (!LoadProgram(*name)) return;
  ShowProgram();
  // The grid shows the program from its first row.
  const TCellRect view = FProgramCells->View();
  FProgramCells->ScrollBy(view.Left, view.Top);
  if (const std::string* state = FirstStateAfterLoad(FMachine.Rules())) {
    const std::string first = *state;
    FMachine.SetCurrentState(first);
    lblState.SetCaption(first);
    cmbInitialState.SetText(first);
    // A new state: an earlier halt's colour and words no longer apply.
    Drive(TRunEvent::StateSet);
  }
  // A load is a new start: the step counter and the history begin again.
  FMachine.RestartHistory();
  ShowCurrentState();
  HighlightRule();
  FollowProgramInDiagram();
}

void TfrmMain::btnSaveProgramClick() {
  dlgSave.FilterName = "Programma MdT";
  dlgSave.FilterPattern = "*.mdt";
  dlgSave.DefaultExt = ".mdt";
  const std::optional<std::string> name = FDialogs.SaveFile(dlgSave);
  if (!name) return;
  const std::string path = WithExtension(*name, ".mdt");
  ReadProgramGrid();
  SaveProgram(path);
}

}  // namespace nastro::ui
