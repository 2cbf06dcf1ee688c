// The input strip: one cell per tape index in sbInput, and its commands.
#include "ui/window/main_window.h"

namespace nastro::ui {

namespace {
constexpr int kInputCellHeight = 32;
}  // namespace

TCellRect TfrmMain::InputCellGeometry(int cell) const {
  return {cell * (FInputCellWidth + 2) + 2, 2, FInputCellWidth, kInputCellHeight};
}

int32_t TfrmMain::InputCellCount() const {
  return FInputCells->Count();
}

void TfrmMain::PlaceInputCells() {
  FInputCells->SetContentSize(InputCellCount() * (FInputCellWidth + 2) + 2, kInputCellHeight + 2);
  FInputCells->SetScrollSteps(FInputCellWidth + 2, 0);  // one cell per arrow click
  FInputCells->Relayout();
}

void TfrmMain::cmbGridIEnter(int cell) {
  FCurrentCell = cell;
  if (cell > FSession.StripCells() - 3) Refresh(FSession.EnsureStripCells(cell + 10));
}

void TfrmMain::sbInputMouseWheel(int delta, bool& handled) {
  handled = true;
  FInputCells->ScrollBy(delta < 0 ? -10 : 10, 0);
}

void TfrmMain::btnTrasferisciClick() {
  Refresh(FSession.WriteTape());
}

void TfrmMain::btnInsertSymbolClick() {
  // A full strip cannot grow: nothing happens.
  const TChange change = FSession.InsertStripCell(FCurrentCell);
  if (!change.Any()) return;
  Refresh(change);
  FInputCells->SetFocus(FCurrentCell);
}

void TfrmMain::btnDeleteSymbolClick() {
  Refresh(FSession.DeleteStripCell(FCurrentCell));
  FInputCells->SetFocus(FCurrentCell);
}

}  // namespace nastro::ui
