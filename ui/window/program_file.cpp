// Loading and saving programs (.mdt).
#include <optional>
#include <string>
#include <vector>

#include "files/errors.h"
#include "files/program.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

std::string TfrmMain::WithExtension(const std::string& name, const std::string& extension) {
  // Only the file name's own last dot starts an extension, and not when it begins the name
  // (a hidden file).
  const std::size_t nameStart = name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) return name + extension;
  return name.substr(0, dot) + extension;
}

bool TfrmMain::LoadProgram(const std::string& name) {
  // Read and parse first: a file that is refused, or cannot be read, changes nothing.
  const std::optional<std::vector<TRule>> rules = ReadProgramFile(name);
  if (!rules) {
    FDialogs.MessageBox(std::string(kProgramLoadError), std::string(kErrorCaption),
                        MB_OK | MB_ICONERROR);
    return false;
  }
  // The strip keeps its texts: they are the tape the user typed, which a program load
  // must not lose (the next "Reset" reads the strip onto the tape).
  ClearSymbolItems();
  ClearState();
  UpdateComboSymbol();
  UpdateComboState();
  ApplyProgram(FMachine, *rules);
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
  const int32_t rows = ProgramRowCount();
  for (int32_t row = 0; row < rows; ++row) {
    const std::string state = ProgramCellText(row, 0);
    if (state.empty()) continue;
    FMachine.SetCurrentState(state);
    lblState.SetCaption(state);
    cmbInitialState.SetText(state);
    break;
  }
  HighlightRule();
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
