// "Verifica": the grid's program on every case of a case file, in a results window.
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::btnCheckClick() {}

}  // namespace nastro::ui
