// Running the machine: one step, timed and fast runs, stop, reset, and the mark on the
// grid row of the rule that applies next.
#include <charconv>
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
}  // namespace

void TfrmMain::ExecuteStep() {
  ReadProgramGrid();
  lblState.SetColor(clLightYellow);
  bool applied = false;
  for (;;) {
    // Without fast mode the engine applies at most one rule; in fast mode it runs until
    // the slice is over. Everything it reads is read afresh on each call, so commands
    // handled between two calls (a reset, a new program) count from the next one.
    const TBurstResult r = FMachine.RunBurst(kBurstSlice);
    if (r.Steps > 0) {
      applied = true;
      ShowCurrentState();
    }
    if (r.End == TBurstEnd::NoRule) {
      // A burst that ran into the end leaves the halt to the next tick.
      if (!applied) {
        tmrClock.SetEnabled(false);
        lblState.SetColor(clOrange);
        shpRun.SetBrushColor(clStopped);
      }
      break;
    }
    if (r.End == TBurstEnd::FastModeOff) break;
    Application().ProcessMessages();
    if (FClosing) break;
  }
  DrawTape();
  HighlightRule();
}

void TfrmMain::ShowCurrentState() {
  // Redrawing the big label costs more than comparing its text.
  const std::string& state = FMachine.CurrentState();
  if (lblState.Caption() != state) lblState.SetCaption(state);
}

void TfrmMain::HighlightRule() {
  const int32_t rows = ProgramRowCount();
  for (int32_t row = 0; row < rows; ++row)
    SetProgramRowColors(row, clCellNormalBack, clCellNormalText);
  int32_t rule = FMachine.FindRule();
  if (rule < 0) return;
  // The rule list holds the complete rows only, in grid order.
  for (int32_t row = 0; row < rows; ++row) {
    if (!RowHoldsRule(row)) continue;
    if (rule-- == 0) {
      SetProgramRowColors(row, clRuleBack, clRuleText);
      return;
    }
  }
}

void TfrmMain::tmrClockTimer() {
  ExecuteStep();
}

void TfrmMain::btnResetClick() {
  tmrClock.SetEnabled(false);
  FMachine.SetCurrentState(FMachine.FInitialState);
  lblState.SetCaption(FMachine.FInitialState);
  cmbInitialState.SetText(FMachine.FInitialState);
  lblState.SetColor(clLightYellow);
  ReadInputCells();
  FMachine.ResetTape();
  DrawTape();
  HighlightRule();
}

void TfrmMain::btnStepClick() {
  FMachine.FFastMode = false;
  shpRun.SetBrushColor(clRunning);
  ExecuteStep();
  shpRun.SetBrushColor(clStopped);
}

void TfrmMain::btnStartClick() {
  FMachine.FFastMode = false;
  int interval = 100;
  const int speed = SpeedNumber(cmbSpeed.Text());
  if (speed <= 0)
    FMachine.FFastMode = true;
  else
    interval = speed * 200 + 1;
  tmrClock.SetInterval(interval);
  tmrClock.SetEnabled(true);
  shpRun.SetBrushColor(clRunning);
}

void TfrmMain::btnStopClick() {
  tmrClock.SetEnabled(false);
  shpRun.SetBrushColor(clStopped);
  DrawTape();
}

int TfrmMain::SpeedNumber(const std::string& text) {
  // The list offers "0" to "6" only; anything else counts as the fastest.
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  return error == std::errc() && end == text.data() + text.size() ? n : 0;
}

}  // namespace nastro::ui
