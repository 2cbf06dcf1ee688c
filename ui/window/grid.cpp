// The program grid: rows of five cells in sbProgram and the row commands.
#include <algorithm>
#include <utility>
#include <vector>

#include "core/text.h"
#include "ui/logic/window_rules.h"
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

const std::string& TfrmMain::ProgramCellText(int32_t row, int column) const {
  return FProgramCells->Text(row * kGridColumns + column);
}

void TfrmMain::SetProgramCellText(int32_t row, int column, std::string text) {
  FProgramCells->SetText(row * kGridColumns + column, std::move(text));
}

void TfrmMain::SetProgramRowColors(int32_t row, TColor background, TColor text) {
  for (int c = 0; c < kGridColumns; ++c)
    FProgramCells->SetColors(row * kGridColumns + c, background, text);
}

void TfrmMain::FocusProgramCell(int32_t row, int column) {
  FProgramCells->SetFocus(row * kGridColumns + column);
}

void TfrmMain::EnsureProgramRows(int32_t count) {
  const int32_t k = ProgramRowCount();
  if (k >= count) return;
  FProgramCells->SetCount(count * kGridColumns);
  // New state and symbol cells offer nothing until the next refresh; movements are fixed.
  for (int32_t r = k; r < count; ++r) FProgramCells->SetItems(r * kGridColumns + 4, FMoveItems);
  // White from the start, the movement list too (its theme colour is grey).
  for (int32_t r = k; r < count; ++r) SetProgramRowColors(r, clCellNormalBack, clCellNormalText);
  Resize();
}

void TfrmMain::LayoutProgramCells() {
  // As wide as the view: nothing to scroll sideways.
  FProgramCells->SetContentSize(0, kRowPitch * ProgramRowCount());
  FProgramCells->SetScrollSteps(0, kRowPitch);  // one row per arrow click
  FProgramCells->Relayout();
}

void TfrmMain::ShowProgram() {
  const std::vector<TRule>& rules = FMachine.Rules();
  const int32_t n = static_cast<int32_t>(rules.size());
  EnsureProgramRows(n + 10);
  for (int32_t i = 0; i < n; ++i) {
    const TRule& rule = rules[i];
    SetProgramCellText(i, 0, rule.CurState);
    SetProgramCellText(i, 1, rule.ReadSym);
    SetProgramCellText(i, 2, rule.NextState);
    SetProgramCellText(i, 3, rule.WriteSym);
    SetProgramCellText(i, 4, rule.Move);
  }
  const int32_t rows = ProgramRowCount();
  for (int32_t r = n; r < rows; ++r)
    for (int c = 0; c < kGridColumns; ++c) SetProgramCellText(r, c, "");
}

bool TfrmMain::ProgramRowHoldsRule(int32_t row) const {
  return RowHoldsRule(ProgramCellText(row, 0), ProgramCellText(row, 2), ProgramCellText(row, 4));
}

std::vector<TRule> TfrmMain::ProgramGridRules() const {
  std::vector<TRule> rules;
  const int32_t rows = ProgramRowCount();
  for (int32_t r = 0; r < rows; ++r) {
    if (!ProgramRowHoldsRule(r)) continue;
    rules.push_back({TrimBlanks(ProgramCellText(r, 0)), TrimBlanks(ProgramCellText(r, 1)),
                     TrimBlanks(ProgramCellText(r, 2)), TrimBlanks(ProgramCellText(r, 3)),
                     TrimBlanks(ProgramCellText(r, 4))});
  }
  return rules;
}

void TfrmMain::ReadProgramGrid() {
  FMachine.SetRules(ProgramGridRules());
}

void TfrmMain::cmbGridPEnter(TCellRef sender) {
  if (sender.Surface != FProgramCells.get() || sender.Cell < 0) return;
  const int32_t r = sender.Cell / kGridColumns;
  FCurrentRow = r;
  // Entering one of the last two rows keeps empty rows at hand below it.
  if (r > ProgramRowCount() - 3) EnsureProgramRows(r + 10);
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
  const int32_t r = FCurrentRow;
  const int32_t m = ProgramRowCount();
  EnsureProgramRows(m + 1);
  for (int32_t i = m; i > r; --i)
    for (int c = 0; c < kGridColumns; ++c) SetProgramCellText(i, c, ProgramCellText(i - 1, c));
  for (int c = 0; c < kGridColumns; ++c) SetProgramCellText(r, c, "");
  HighlightRule();  // the mark goes with the rows
  FocusProgramCell(r, 0);
  FollowProgramInDiagram();
}

void TfrmMain::btnAppendProgramClick() {
  const int32_t m = ProgramRowCount();
  EnsureProgramRows(m + 1);
  FocusProgramCell(m, 0);
}

void TfrmMain::btnMoveUpProgramClick() {
  const int32_t r = FCurrentRow;
  if (r == 0) {
    FocusProgramCell(0, 0);
    return;
  }
  for (int c = 0; c < kGridColumns; ++c) {
    std::string above = ProgramCellText(r - 1, c);
    SetProgramCellText(r - 1, c, ProgramCellText(r, c));
    SetProgramCellText(r, c, std::move(above));
  }
  FCurrentRow = r - 1;
  HighlightRule();  // the mark goes with the rows
  FocusProgramCell(r - 1, 0);
  FollowProgramInDiagram();
}

void TfrmMain::btnMoveDownProgramClick() {
  const int32_t r = FCurrentRow;
  const int32_t m = ProgramRowCount();
  if (r == m - 1) {
    FocusProgramCell(r, 0);
    return;
  }
  for (int c = 0; c < kGridColumns; ++c) {
    std::string below = ProgramCellText(r + 1, c);
    SetProgramCellText(r + 1, c, ProgramCellText(r, c));
    SetProgramCellText(r, c, std::move(below));
  }
  FCurrentRow = r + 1;
  HighlightRule();  // the mark goes with the rows
  FocusProgramCell(r + 1, 0);
  FollowProgramInDiagram();
}

void TfrmMain::btnDeleteProgramClick() {
  const int32_t r = FCurrentRow;
  const int32_t m = ProgramRowCount();
  for (int32_t i = r; i < m - 1; ++i)
    for (int c = 0; c < kGridColumns; ++c) SetProgramCellText(i, c, ProgramCellText(i + 1, c));
  for (int c = 0; c < kGridColumns; ++c) SetProgramCellText(m - 1, c, "");
  HighlightRule();  // the mark goes with the rows
  FocusProgramCell(r, 0);
  FollowProgramInDiagram();
}

}  // namespace nastro::ui
