// Cells typed into, left or entered with Enter, and the initial-state box: each hands the text
// to the session, which cleans it and collects the known lists.
#include <string>

#include "ui/window/main_window.h"

namespace nastro::ui {

namespace {
constexpr int kEnter = 13;
}  // namespace

void TfrmMain::cmbProgramUpdate(int cell) {
  Refresh(FSession.EditProgramCell(cell / kGridColumns, cell % kGridColumns));
}

void TfrmMain::cmbProgramUpdate2(int cell, int& key) {
  // The movement's list has nothing to clean.
  if (key == kEnter && cell % kGridColumns != 4) cmbProgramUpdate(cell);
}

void TfrmMain::cmbSymbolUpdate(int cell) {
  Refresh(FSession.EditStripCell(cell));
}

void TfrmMain::cmbSymbolUpdate2(int cell, int& key) {
  if (key == kEnter) cmbSymbolUpdate(cell);
}

void TfrmMain::cmbInitialStateSelect() {
  Refresh(FSession.SetInitialState(cmbInitialState.Text()));
  // Cleaned as a state cell is: the box shows what the session keeps.
  if (cmbInitialState.Text() != FSession.InitialStateText())
    cmbInitialState.SetText(FSession.InitialStateText());
  FShownInitialState = FSession.InitialStateText();
}

void TfrmMain::cmbInitialStateExit() {
  cmbInitialStateSelect();
}

void TfrmMain::cmbInitialStateKeyDown(int& key, unsigned /*shift*/) {
  if (key == kEnter) cmbInitialStateSelect();
}

}  // namespace nastro::ui
