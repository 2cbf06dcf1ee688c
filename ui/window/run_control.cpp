// Running the machine: one step, timed and fast runs, stop, reset, going back through the
// history, the keys of the run buttons.
#include <chrono>
#include <string>

#include "ui/toolkit/application.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

namespace {
// A fast run hands the machine this much time between two rounds of window events: short
// enough that a click is answered at once, long enough that the engine keeps almost all of
// its speed.
constexpr auto kBurstSlice = std::chrono::milliseconds(4);
constexpr int kEnter = 13;
constexpr int kF5 = 116;
constexpr int kF9 = 120;
constexpr int kF10 = 121;
}  // namespace

void TfrmMain::tmrClockTimer() {
  Refresh(FSession.Tick(kBurstSlice, [this](const TChange& change) {
    Refresh(change);
    Application().ProcessMessages();
    return !FClosing;
  }));
}

void TfrmMain::btnResetClick() {
  Refresh(FSession.Reset());
}

void TfrmMain::btnStepClick() {
  Refresh(FSession.Step());
}

void TfrmMain::btnStartClick() {
  Refresh(FSession.Start(SpeedNumber(cmbSpeed.Text())));
}

void TfrmMain::btnStopClick() {
  Refresh(FSession.Stop());
}

void TfrmMain::btnBackClick() {
  Refresh(FSession.Back());
}

void TfrmMain::edtGoToStepKeyDown(int& key, unsigned /*shift*/) {
  if (key != kEnter) return;
  key = 0;
  Refresh(FSession.GoToStep(edtGoToStep.Text()));
  edtGoToStep.SelectAll();
}

void TfrmMain::GoToStepShown(int64_t step) {
  Refresh(FSession.GoToStep(std::to_string(step)));
}

void TfrmMain::ScrollGridToRow(int32_t row) {
  // Only as far as needed to show the row whole: a run that stays on screen keeps the view.
  const TCellRect r = ProgramCellGeometry(row * kGridColumns);
  const TCellRect view = FProgramCells->View();
  if (view.Height <= 0) return;
  if (r.Top < view.Top)
    FProgramCells->ScrollBy(0, view.Top - r.Top);
  else if (r.Top + r.Height > view.Top + view.Height)
    FProgramCells->ScrollBy(0, view.Top + view.Height - r.Top - r.Height);
}

void TfrmMain::FormKeyDown(int& key, unsigned shift) {
  if ((shift & (ssCtrl | ssAlt)) != 0) return;
  const bool shifted = (shift & ssShift) != 0;
  if (key == kF9 && !shifted) {
    // A stopping point on the current row of the grid, or off again.
    key = 0;
    Refresh(FSession.ToggleStopPoint(FCurrentRow));
    return;
  }
  TButton* button = nullptr;
  if (key == kF5) button = shifted ? &btnStop : &btnStart;
  if (key == kF10) button = shifted ? &btnBack : &btnStep;
  if (button == nullptr) return;
  key = 0;
  button->Click();
}

}  // namespace nastro::ui
