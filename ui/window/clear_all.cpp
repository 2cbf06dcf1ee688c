// "Pulisci": empties program, tapes, strip and state after a confirmation.
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::btnAzzeraProgramClick() {
  if (FDialogs.MessageBox(
          "Vuoi cancellare il programma e i dati?\r\nSe non li hai salvati andranno persi!",
          "Pulizia", MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) != IDYES)
    return;
  Refresh(FSession.Clear());
}

}  // namespace nastro::ui
