// "Pulisci": empties program, tapes, strip and state after a confirmation.
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::btnAzzeraProgramClick() {
  if (FDialogs.MessageBox(
          "Vuoi cancellare il programma e i dati?\r\nSe non li hai salvati andranno persi!",
          "Pulizia", MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) != IDYES)
    return;
  // The symbols the grid still shows are collected again; the state texts go first.
  ClearSymbolInput();
  UpdateComboSymbol();
  ClearState();
  UpdateComboState();
  Drive(TRunEvent::StateSet);
  FMachine.SetRules({});
  ShowProgram();
  HighlightRule();
  FMachine.ClearInputTape();
  ShowInput();
  FMachine.ResetTape();
  DrawTape();
  // The initial state stays: the next reset brings it back.
  FMachine.SetCurrentState("");
  lblState.SetCaption("");
  cmbInitialState.SetText("");
  // Everything starts again: the step counter and the history too.
  FMachine.RestartHistory();
  ShowCurrentState();
  FollowProgramInDiagram();
}

}  // namespace nastro::ui
