// "Pulisci": empties program, tapes, strip and state after a confirmation.
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::btnAzzeraProgramClick() {}

}  // namespace nastro::ui
