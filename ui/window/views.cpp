// Every view of the window drawn from the session: one refresh per kind of change, the one
// path from a command's answer to the screen.
#include <string>
#include <vector>

#include "ui/window/main_window.h"

namespace nastro::ui {

namespace {
// A new snapshot only when the list differs from the one held; the lists' version says when
// the whole lists need comparing at all.
const TItems& Snapshot(TItems& items, uint64_t& seen, uint64_t version,
                       const std::vector<std::string>& list) {
  if (items != nullptr && seen == version) return items;
  seen = version;
  if (items == nullptr || *items != list)
    items = std::make_shared<const std::vector<std::string>>(list);
  return items;
}
}  // namespace

void TfrmMain::Refresh(const TChange& c) {
  if (c.Program) ShowProgram();
  if (c.Input) ShowInput();
  if (c.Lists) ShowLists();
  if (c.Run) ShowRun();
  if (c.Steps || c.Configuration || c.Run || c.Program) ShowCurrentState();
  if (c.Configuration) {
    DrawTape();
    // The box is given the initial state only when the session's changed: what the user is
    // typing there meanwhile stays.
    if (FSession.InitialStateText() != FShownInitialState) {
      FShownInitialState = FSession.InitialStateText();
      cmbInitialState.SetText(FShownInitialState);
    }
  }
  // The mark and the diagram follow the program and the configuration; the diagram's graph
  // costs one comparison when the rules and the initial state are unchanged.
  if (c.Configuration || c.Program) {
    ShowMark();
    FollowProgramInDiagram();
  }
  // After a step, a stop, a reset or going back the grid shows the rule that applies next; an
  // edit leaves the view where the user is typing.
  if (c.Configuration && FSession.MarkedRow() >= 0) ScrollGridToRow(FSession.MarkedRow());
  if (c.GoTo) edtGoToStep.SetText(FSession.GoToText());
}

const TItems& TfrmMain::SymbolItems() {
  return Snapshot(FSymbolItems, FSymbolItemsVersion, FSession.ListsVersion(), FSession.Symbols());
}

const TItems& TfrmMain::StateItems() {
  return Snapshot(FStateItems, FStateItemsVersion, FSession.ListsVersion(), FSession.States());
}

void TfrmMain::ShowProgram() {
  const int32_t rows = FSession.ProgramRows();
  const int32_t shown = ProgramRowCount();
  if (shown < rows) {
    FProgramCells->SetCount(rows * kGridColumns);
    // Movements offer a fixed list; new cells are white from the start, the movement list too
    // (its theme colour is grey).
    for (int32_t r = shown; r < rows; ++r) {
      FProgramCells->SetItems(r * kGridColumns + 4, FMoveItems);
      SetProgramRowColors(r, clCellNormalBack, clCellNormalText);
    }
    Resize();
  }
  for (int32_t r = 0; r < rows; ++r)
    for (int c = 0; c < kGridColumns; ++c) {
      const int cell = r * kGridColumns + c;
      const std::string& text = FSession.ProgramText(r, c);
      if (FProgramCells->Text(cell) != text) FProgramCells->SetText(cell, text);
    }
}

void TfrmMain::ShowInput() {
  const int32_t cells = FSession.StripCells();
  const int32_t shown = InputCellCount();
  if (shown < cells) {
    FInputCells->SetCount(cells);
    // New strip cells offer the known symbols as they stand; new grid rows wait for the next
    // refresh of the lists.
    const TItems& symbols = SymbolItems();
    for (int32_t i = shown; i < cells; ++i) FInputCells->SetItems(i, symbols);
    if (symbols == FListed.Symbols && FListed.StripCells == shown) FListed.StripCells = cells;
    Resize();
  }
  for (int32_t i = 0; i < cells; ++i) {
    const std::string& text = FSession.StripText(i);
    if (FInputCells->Text(i) != text) FInputCells->SetText(i, text);
  }
}

void TfrmMain::ShowLists() {
  // Every drop-down offers the lists as they stand. Cells already given the current snapshot
  // of a list are skipped: leaving a state cell must not walk a strip of 99,999 cells.
  const TItems& states = StateItems();
  const TItems& symbols = SymbolItems();
  // Filled when a list opens: 100,000 states appended one by one took minutes.
  cmbInitialState.SetItems(states);
  const int32_t rows = ProgramRowCount();
  const int32_t cells = InputCellCount();
  for (int32_t r = states == FListed.States ? FListed.StateRows : 0; r < rows; ++r) {
    FProgramCells->SetItems(r * kGridColumns + 0, states);
    FProgramCells->SetItems(r * kGridColumns + 2, states);
  }
  for (int32_t r = symbols == FListed.Symbols ? FListed.SymbolRows : 0; r < rows; ++r) {
    FProgramCells->SetItems(r * kGridColumns + 1, symbols);
    FProgramCells->SetItems(r * kGridColumns + 3, symbols);
  }
  for (int32_t i = symbols == FListed.Symbols ? FListed.StripCells : 0; i < cells; ++i)
    FInputCells->SetItems(i, symbols);
  FListed = {states, symbols, rows, rows, cells};
}

void TfrmMain::ShowRun() {
  const TRunState& run = FSession.Run();
  tmrClock.SetInterval(run.Interval());
  tmrClock.SetEnabled(run.Clock());
  const TColor indicator = IndicatorColor(run.Indicator());
  if (shpRun.BrushColor() != indicator) shpRun.SetBrushColor(indicator);
}

void TfrmMain::ShowCurrentState() {
  // Redrawing a label costs more than comparing its text: a fast run comes here every slice.
  lblState.SetColor(LabelColor(FSession.Tone()));
  const std::string& state = FSession.StateText();
  if (lblState.Caption() != state) lblState.SetCaption(state);
  const std::string steps = FSession.StepsText();
  if (lblSteps.Caption() != steps) lblSteps.SetCaption(steps);
  const std::string reason = FSession.ReasonText();
  if (lblReason.Caption() != reason) {
    lblReason.SetCaption(reason);
    lblReason.SetHint(reason);
  }
  FollowConfigurationInDiagram();
  FollowStepInStoria();
}

void TfrmMain::ShowMark() {
  // Only the row that loses the mark and the one that gets it are repainted: a step of a
  // 1,000-rule program must not restyle 5,000 cells.
  const int32_t rows = ProgramRowCount();
  const int32_t marked = FSession.MarkedRow();
  // The rows' own colours (a stopping point, a warning) change only with the program or a
  // mark set by hand: then every row; otherwise only the row that loses the mark and the row
  // that gets it.
  const bool changed = FindGridWarnings() | StopPointsChanged();
  if (changed || rows != FPaintedRows) {
    for (int32_t row = 0; row < rows; ++row) PaintRowOwnColours(row);
    FPaintedRows = rows;
    FMarkedRow = -1;
  }
  if (marked == FMarkedRow) return;
  if (FMarkedRow >= 0 && FMarkedRow < rows) PaintRowOwnColours(FMarkedRow);
  if (marked >= 0) SetProgramRowColors(marked, clRuleBack, clRuleText);
  FMarkedRow = marked;
}

TColor TfrmMain::IndicatorColor(TIndicator indicator) {
  return indicator == TIndicator::Running ? clRunning : clStopped;
}

TColor TfrmMain::LabelColor(TLabelTone tone) {
  switch (tone) {
    case TLabelTone::Halted:
      return clOrange;
    case TLabelTone::Looping:
      return clLoopViolet;
    case TLabelTone::Normal:
      break;
  }
  return clLightYellow;
}

}  // namespace nastro::ui
