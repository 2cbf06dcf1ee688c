// Loading and saving tapes (.dat).
#include <optional>
#include <string>

#include "files/errors.h"
#include "ui/logic/program_and_tape.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

bool TfrmMain::LoadInput(const std::string& name) {
  // A file that cannot be read throws; one the grammar refuses changes nothing either.
  const std::optional<TChange> change = FSession.LoadTape(name);
  ShowLoadedInput(change);
  return change.has_value();
}

void TfrmMain::ShowLoadedInput(const std::optional<TChange>& change) {
  if (!change) {
    FDialogs.MessageBox(std::string(kTapeLoadError), std::string(kErrorCaption),
                        MB_OK | MB_ICONERROR);
    return;
  }
  Refresh(*change);
  // The strip shows the tape from cell 0, where the head now stands.
  const TCellRect view = FInputCells->View();
  FInputCells->ScrollBy(view.Left, 0);
}

void TfrmMain::btnLoadInputClick() {
  dlgLoad.DefaultExt = ".dat";
  dlgLoad.FilterName = "Nastro MdT";
  dlgLoad.FilterPattern = "*.dat";
  const std::optional<std::string> name = FDialogs.OpenFile(dlgLoad);
  if (name) LoadInput(*name);
}

void TfrmMain::btnSaveInputClick() {
  dlgSave.FilterName = "Nastro MdT";
  dlgSave.FilterPattern = "*.dat";
  dlgSave.DefaultExt = ".dat";
  const std::optional<std::string> name = FDialogs.SaveFile(dlgSave);
  if (!name) return;
  // Read back at once, so that tapes, list and strip hold exactly what the file holds.
  ShowLoadedInput(FSession.SaveTape(WithExtension(*name, ".dat")));
}

}  // namespace nastro::ui
