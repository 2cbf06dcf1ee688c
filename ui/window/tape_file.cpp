// Loading and saving tapes (.dat).
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::btnLoadInputClick() {}

void TfrmMain::btnSaveInputClick() {}

}  // namespace nastro::ui
