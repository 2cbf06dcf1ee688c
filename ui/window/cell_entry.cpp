// What typed cell texts become, the known lists in every drop-down, the initial-state box.
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::cmbInitialStateSelect() {}

void TfrmMain::cmbInitialStateExit() {}

void TfrmMain::cmbInitialStateKeyDown(int& /*key*/, unsigned /*shift*/) {}

}  // namespace nastro::ui
