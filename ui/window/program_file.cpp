// Loading and saving programs (.mdt).
#include <optional>
#include <string>

#include "files/errors.h"
#include "ui/logic/program_and_tape.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

bool TfrmMain::LoadProgram(const std::string& name) {
  // A file that cannot be read throws (the general error report names it); one the grammar
  // refuses changes nothing either and is answered here.
  const std::optional<TChange> change = FSession.LoadProgram(name);
  if (!change) {
    FDialogs.MessageBox(std::string(kProgramLoadError), std::string(kErrorCaption),
                        MB_OK | MB_ICONERROR);
    return false;
  }
  Refresh(*change);
  return true;
}

void TfrmMain::btnLoadProgramClick() {
  dlgLoad.DefaultExt = ".mdt";
  dlgLoad.FilterName = "Programma MdT";
  dlgLoad.FilterPattern = "*.mdt";
  const std::optional<std::string> name = FDialogs.OpenFile(dlgLoad);
  if (!name || !LoadProgram(*name)) return;
  // The grid shows the program from its first row.
  const TCellRect view = FProgramCells->View();
  FProgramCells->ScrollBy(view.Left, view.Top);
}

void TfrmMain::btnSaveProgramClick() {
  dlgSave.FilterName = "Programma MdT";
  dlgSave.FilterPattern = "*.mdt";
  dlgSave.DefaultExt = ".mdt";
  const std::optional<std::string> name = FDialogs.SaveFile(dlgSave);
  if (!name) return;
  // Refuses, with nothing written, a program that could not be loaded back.
  FSession.SaveProgram(WithExtension(*name, ".mdt"));
}

}  // namespace nastro::ui
