// Running the machine: one step, timed and fast runs, stop, reset.
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::tmrClockTimer() {}

void TfrmMain::btnResetClick() {}

void TfrmMain::btnStepClick() {}

void TfrmMain::btnStartClick() {}

void TfrmMain::btnStopClick() {}

}  // namespace nastro::ui
