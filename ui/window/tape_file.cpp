// Loading and saving tapes (.dat).
#include <optional>
#include <string>
#include <vector>

#include "files/errors.h"
#include "files/tape.h"
#include "ui/logic/window_rules.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

bool TfrmMain::LoadInput(const std::string& name) {
  // Read and parse first: a file that is refused, or cannot be read, changes nothing.
  const std::optional<TTapeContent> symbols = ReadTapeFile(name);
  if (!symbols) {
    FDialogs.MessageBox(TapeLoadErrorText(name), std::string(kErrorCaption), MB_OK | MB_ICONERROR);
    return false;
  }
  // The machine first: when memory runs out it is put back and the window keeps its strip.
  ApplyTape(FMachine, *symbols);
  ClearSymbolWidgets();
  for (int32_t i = 0, n = InputCellCount(); i < n; ++i) FInputCells->SetText(i, "");
  UpdateComboSymbol();
  return true;
}

void TfrmMain::SaveInput(const std::string& name) {
  nastro::SaveInput(FMachine, name);
}

void TfrmMain::ShowLoadedInput() {
  ShowInput();
  // The strip shows the tape from cell 0, where the head now stands.
  const TCellRect view = FInputCells->View();
  FInputCells->ScrollBy(view.Left, 0);
  FMachine.ResetTape();
  // A new tape under the head: an earlier halt's colour and words no longer apply, and the
  // step counter and the history begin again.
  FMachine.RestartHistory();
  Drive(TRunEvent::StateSet);
  DrawTape();
  HighlightRule();
}

void TfrmMain::btnLoadInputClick() {
  dlgLoad.DefaultExt = ".dat";
  dlgLoad.FilterName = "Nastro MdT";
  dlgLoad.FilterPattern = "*.dat";
  const std::optional<std::string> name = FDialogs.OpenFile(dlgLoad);
  if (!name) return;
  if (LoadInput(*name)) ShowLoadedInput();
}

void TfrmMain::btnSaveInputClick() {
  dlgSave.FilterName = "Nastro MdT";
  dlgSave.FilterPattern = "*.dat";
  dlgSave.DefaultExt = ".dat";
  const std::optional<std::string> name = FDialogs.SaveFile(dlgSave);
  if (!name) return;
  const std::string path = WithExtension(*name, ".dat");
  ReadInputCells();
  SaveInput(path);
  // Read back at once, so that tapes, list and strip hold exactly what the file holds.
  if (LoadInput(path)) ShowLoadedInput();
}

}  // namespace nastro::ui
