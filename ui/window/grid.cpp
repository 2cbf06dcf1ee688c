// The program grid: rows of five cells in sbProgram and the row commands.
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::EnsureProgramRows(int32_t /*count*/) {}

void TfrmMain::LayoutProgramCells() {}

void TfrmMain::btnInsertProgramClick() {}

void TfrmMain::btnAppendProgramClick() {}

void TfrmMain::btnMoveUpProgramClick() {}

void TfrmMain::btnMoveDownProgramClick() {}

void TfrmMain::btnDeleteProgramClick() {}

}  // namespace nastro::ui
