// Loading and saving programs (.mdt).
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::btnLoadProgramClick() {}

void TfrmMain::btnSaveProgramClick() {}

}  // namespace nastro::ui
