// The program grid: rows of five cells in sbProgram and the row commands.
#include <algorithm>

#include "ui/window/main_window.h"

namespace nastro::ui {

namespace {
constexpr int kRowPitch = 34;
constexpr int kRowHeight = 32;
}  // namespace

TCellRect TfrmMain::ProgramCellGeometry(int cell) const {
  const int row = cell / kGridColumns;
  const int column = cell % kGridColumns;
  // Gaps of 2, 10, 2, 10: state beside symbol read, next state beside symbol written.
  static constexpr int kGapsBefore[kGridColumns] = {0, 2, 12, 14, 24};
  const int left = 2 + column * FColumnWidth + kGapsBefore[column];
  int width = FColumnWidth;
  // The columns leave room for a scroll bar narrower than GTK's: the movement cell gives up
  // the few pixels the vertical bar takes, so the grid never scrolls sideways.
  const int view = sbProgram.Layout()->allocation.width;
  if (column == kGridColumns - 1 && view > 1) width = std::max(1, std::min(width, view - left));
  return {left, 2 + kRowPitch * row, width, kRowHeight};
}

int32_t TfrmMain::ProgramRowCount() const {
  return FProgramCells->Count() / kGridColumns;
}

void TfrmMain::SetProgramRowColors(int32_t row, TColor background, TColor text) {
  for (int c = 0; c < kGridColumns; ++c)
    FProgramCells->SetColors(row * kGridColumns + c, background, text);
}

void TfrmMain::FocusProgramCell(int32_t row, int column) {
  FProgramCells->SetFocus(row * kGridColumns + column);
}

void TfrmMain::PlaceProgramCells() {
  // As wide as the view: nothing to scroll sideways.
  FProgramCells->SetContentSize(0, kRowPitch * ProgramRowCount());
  FProgramCells->SetScrollSteps(0, kRowPitch);  // one row per arrow click
  FProgramCells->Relayout();
}

void TfrmMain::cmbGridPEnter(int cell) {
  const int32_t r = cell / kGridColumns;
  FCurrentRow = r;
  // Entering one of the last two rows keeps empty rows at hand below it.
  if (r > FSession.ProgramRows() - 3) Refresh(FSession.EnsureProgramRows(r + 10));
}

void TfrmMain::cmbMouseWheel(int delta, bool& handled) {
  // Always 10 pixels, and the cell under the pointer keeps its value.
  handled = true;
  FProgramCells->ScrollBy(0, delta < 0 ? -10 : 10);
}

void TfrmMain::sbProgramMouseWheel(int delta, bool& handled) {
  cmbMouseWheel(delta, handled);
}

void TfrmMain::btnInsertProgramClick() {
  Refresh(FSession.InsertRow(FCurrentRow));
  FocusProgramCell(FCurrentRow, 0);
}

void TfrmMain::btnAppendProgramClick() {
  int32_t row = FCurrentRow;
  Refresh(FSession.AppendRow(row));
  FocusProgramCell(row, 0);
}

void TfrmMain::btnMoveUpProgramClick() {
  Refresh(FSession.MoveRowUp(FCurrentRow));
  FocusProgramCell(FCurrentRow, 0);
}

void TfrmMain::btnMoveDownProgramClick() {
  Refresh(FSession.MoveRowDown(FCurrentRow));
  FocusProgramCell(FCurrentRow, 0);
}

void TfrmMain::btnDeleteProgramClick() {
  Refresh(FSession.DeleteRow(FCurrentRow));
  FocusProgramCell(FCurrentRow, 0);
}

}  // namespace nastro::ui
