// The input strip: one cell per tape index in sbInput, and its commands.
#include <algorithm>

#include "ui/logic/window_rules.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

namespace {
// Cell i stands for tape index i, so the strip stops where the tape does.
constexpr int32_t kMaxInputCells = TapeLength;
constexpr int kInputCellHeight = 32;
}  // namespace

TCellRect TfrmMain::InputCellGeometry(int cell) const {
  return {cell * (FInputCellWidth + 2) + 2, 2, FInputCellWidth, kInputCellHeight};
}

int32_t TfrmMain::InputCellCount() const {
  return FInputCells->Count();
}

void TfrmMain::EnsureInputCells(int32_t count) {
  count = std::min(count, kMaxInputCells);
  const int32_t k = InputCellCount();
  if (k >= count) return;
  FInputCells->SetCount(count);
  // Strip cells start out offering the known symbols as they stand.
  const TItems& items = SymbolItems();
  for (int32_t i = k; i < count; ++i) FInputCells->SetItems(i, items);
  Resize();
}

void TfrmMain::LayoutInputCells() {
  FInputCells->SetContentSize(InputCellCount() * (FInputCellWidth + 2) + 2, kInputCellHeight + 2);
  FInputCells->SetScrollSteps(FInputCellWidth + 2, 0);  // one cell per arrow click
  FInputCells->Relayout();
}

void TfrmMain::ShowInput() {
  const TStripRange range =
      StripRange(FindContentRun([this](int32_t i) { return !FMachine.InputCell(i).empty(); }));
  // One growth for the whole run, then the texts.
  EnsureInputCells(range.Cells);
  for (int64_t c = range.First; c < range.End; ++c) {
    const int32_t k = TapeIndex(c);
    FInputCells->SetText(k, FMachine.InputCell(k));
  }
}

void TfrmMain::ReadInputCells() {
  const int32_t n = InputCellCount();
  for (int32_t i = 0; i < n; ++i) FMachine.SetInputCell(i, FInputCells->Text(i));
}

void TfrmMain::cmbGridIEnter(TCellRef sender) {
  if (sender.Surface != FInputCells.get() || sender.Cell < 0) return;
  const int32_t i = sender.Cell;
  FCurrentCell = i;
  if (i > InputCellCount() - 3) EnsureInputCells(i + 10);
}

void TfrmMain::sbInputMouseWheel(int delta, bool& handled) {
  handled = true;
  FInputCells->ScrollBy(delta < 0 ? -10 : 10, 0);
}

void TfrmMain::btnTrasferisciClick() {
  ReadInputCells();
  FMachine.ResetTape();
  DrawTape();
}

void TfrmMain::btnInsertSymbolClick() {
  const int32_t n = InputCellCount();
  EnsureInputCells(n + 1);
  const int32_t last = InputCellCount() - 1;
  // A full strip cannot grow: shifting would push the last symbol off its end.
  if (last == n - 1 && !FInputCells->Text(last).empty()) return;
  for (int32_t i = last; i > FCurrentCell; --i) FInputCells->SetText(i, FInputCells->Text(i - 1));
  FInputCells->SetText(FCurrentCell, "");
  FInputCells->SetFocus(FCurrentCell);
}

void TfrmMain::btnDeleteSymbolClick() {
  const int32_t n = InputCellCount();
  for (int32_t i = FCurrentCell; i < n - 1; ++i) FInputCells->SetText(i, FInputCells->Text(i + 1));
  FInputCells->SetText(n - 1, "");
  FInputCells->SetFocus(FCurrentCell);
}

}  // namespace nastro::ui
