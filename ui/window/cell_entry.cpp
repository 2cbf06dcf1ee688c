// What typed cell texts become, the known lists in every drop-down, the initial-state box.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.h"
#include "ui/logic/cell_text.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

namespace {
constexpr int kEnter = 13;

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

const TItems& TfrmMain::SymbolItems() {
  return Snapshot(FSymbolItems, FSymbolItemsVersion, FMachine.ListsVersion(), FMachine.Symbols());
}

const TItems& TfrmMain::StateItems() {
  return Snapshot(FStateItems, FStateItemsVersion, FMachine.ListsVersion(), FMachine.States());
}

void TfrmMain::cmbStateUpdate(TCellRef sender) {
  std::string t = NormalizeCellText(sender.Surface->Text(sender.Cell));
  FMachine.AddState(t);
  sender.Surface->SetText(sender.Cell, std::move(t));
  UpdateComboState();
  HighlightRule();
}

void TfrmMain::cmbStateUpdate2(TCellRef sender, int& key) {
  if (key == kEnter) cmbStateUpdate(sender);
}

void TfrmMain::cmbSymbolUpdate(TCellRef sender) {
  // A lone "_" is the blank, as in files.
  std::string t = CleanTypedSymbol(sender.Surface->Text(sender.Cell));
  FMachine.AddSymbol(t);
  sender.Surface->SetText(sender.Cell, std::move(t));
  UpdateComboSymbol();
  HighlightRule();
}

void TfrmMain::cmbSymbolUpdate2(TCellRef sender, int& key) {
  if (key == kEnter) cmbSymbolUpdate(sender);
}

// Collecting gathers every text first and adds them in one go: the strip may hold
// 99,999 cells, and one insertion per text would cost far more than one merge.
void TfrmMain::UpdateComboSymbol() {
  const int32_t rows = ProgramRowCount();
  const int32_t cells = InputCellCount();
  std::vector<std::string_view> names;
  names.reserve(static_cast<size_t>(2 * rows + cells));
  for (int32_t r = 0; r < rows; ++r) {
    names.push_back(ProgramCellText(r, 1));
    names.push_back(ProgramCellText(r, 3));
  }
  for (int32_t i = 0; i < cells; ++i) names.push_back(FInputCells->Text(i));
  FMachine.AddSymbols(names);

  const TItems& items = SymbolItems();
  for (int32_t r = 0; r < rows; ++r) {
    FProgramCells->SetItems(r * kGridColumns + 1, items);
    FProgramCells->SetItems(r * kGridColumns + 3, items);
  }
  for (int32_t i = 0; i < cells; ++i) FInputCells->SetItems(i, items);
}

void TfrmMain::UpdateComboState() {
  const int32_t rows = ProgramRowCount();
  std::vector<std::string_view> names;
  names.reserve(static_cast<size_t>(2 * rows + 1));
  for (int32_t r = 0; r < rows; ++r) {
    names.push_back(ProgramCellText(r, 0));
    names.push_back(ProgramCellText(r, 2));
  }
  const std::string initial = cmbInitialState.Text();
  names.push_back(initial);
  FMachine.AddStates(names);

  const TItems& items = StateItems();
  // Filled when its list opens: 100,000 states appended one by one took minutes.
  cmbInitialState.SetItems(items);
  for (int32_t r = 0; r < rows; ++r) {
    FProgramCells->SetItems(r * kGridColumns + 0, items);
    FProgramCells->SetItems(r * kGridColumns + 2, items);
  }
}

void TfrmMain::ClearSymbolItems() {
  FMachine.ClearSymbols();
  ClearSymbolWidgets();
}

void TfrmMain::ClearSymbolWidgets() {
  const int32_t rows = ProgramRowCount();
  for (int32_t r = 0; r < rows; ++r) {
    FProgramCells->SetItems(r * kGridColumns + 1, FNoItems);
    FProgramCells->SetItems(r * kGridColumns + 3, FNoItems);
  }
  const int32_t cells = InputCellCount();
  for (int32_t i = 0; i < cells; ++i) FInputCells->SetItems(i, FNoItems);
}

void TfrmMain::ClearSymbolInput() {
  ClearSymbolItems();
  const int32_t cells = InputCellCount();
  for (int32_t i = 0; i < cells; ++i) FInputCells->SetText(i, "");
}

void TfrmMain::ClearState() {
  FMachine.ClearStates();
  ClearStateWidgets();
}

void TfrmMain::ClearStateWidgets() {
  cmbInitialState.ItemsClear();
  cmbInitialState.SetText("");
  const int32_t rows = ProgramRowCount();
  for (int32_t r = 0; r < rows; ++r) {
    for (int c : {0, 2}) {
      FProgramCells->SetItems(r * kGridColumns + c, FNoItems);
      SetProgramCellText(r, c, "");
    }
  }
}

void TfrmMain::cmbInitialStateSelect() {
  // Cleaned as a state cell is, so that "q 1" here and in the grid is one state.
  const std::string typed = cmbInitialState.Text();
  std::string state = NormalizeCellText(typed);
  if (state != typed) cmbInitialState.SetText(state);
  FMachine.FInitialState = std::move(state);
  FMachine.SetCurrentState(FMachine.FInitialState);
  Drive(TRunEvent::StateSet);
  // The label, the counter and the mark follow the state set by hand, as after a step.
  ShowCurrentState();
  HighlightRule();
  FollowProgramInDiagram();
}

void TfrmMain::cmbInitialStateExit() {
  cmbInitialStateSelect();
}

void TfrmMain::cmbInitialStateKeyDown(int& key, unsigned /*shift*/) {
  if (key == kEnter) cmbInitialStateSelect();
}

}  // namespace nastro::ui
