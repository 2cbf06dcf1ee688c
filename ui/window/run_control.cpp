// Running the machine: one step, timed and fast runs, stop, reset, and the mark on the
// grid row of the rule that applies next.
#include <chrono>
#include <string>

#include "ui/logic/window_rules.h"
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
  Drive(TRunEvent::Tick);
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
      if (!applied) Drive(TRunEvent::Halt);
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
  FollowConfigurationInDiagram();
}

void TfrmMain::Drive(TRunEvent event, int speed) {
  const TRunEffects e = FRun.Handle(event, speed);
  if (e.FastMode) FMachine.FFastMode = *e.FastMode;
  if (e.Interval) tmrClock.SetInterval(*e.Interval);
  if (e.Clock) tmrClock.SetEnabled(*e.Clock);
  if (e.Indicator) shpRun.SetBrushColor(IndicatorColor(*e.Indicator));
  if (e.Label) lblState.SetColor(LabelColor(*e.Label));
}

TColor TfrmMain::IndicatorColor(TIndicator indicator) {
  return indicator == TIndicator::Running ? clRunning : clStopped;
}

TColor TfrmMain::LabelColor(TLabelTone tone) {
  return tone == TLabelTone::Halted ? clOrange : clLightYellow;
}

void TfrmMain::HighlightRule() {
  const int32_t rows = ProgramRowCount();
  for (int32_t row = 0; row < rows; ++row)
    SetProgramRowColors(row, clCellNormalBack, clCellNormalText);
  const int32_t row = GridRowOfRule(FMachine.FindRule(), rows,
                                    [this](int32_t r) { return ProgramRowHoldsRule(r); });
  if (row >= 0) SetProgramRowColors(row, clRuleBack, clRuleText);
  FollowConfigurationInDiagram();
}

void TfrmMain::tmrClockTimer() {
  ExecuteStep();
}

void TfrmMain::btnResetClick() {
  Drive(TRunEvent::Reset);
  FMachine.SetCurrentState(FMachine.FInitialState);
  lblState.SetCaption(FMachine.FInitialState);
  cmbInitialState.SetText(FMachine.FInitialState);
  ReadInputCells();
  FMachine.ResetTape();
  DrawTape();
  HighlightRule();
}

void TfrmMain::btnStepClick() {
  Drive(TRunEvent::Step);
  ExecuteStep();
  Drive(TRunEvent::StepDone);
}

void TfrmMain::btnStartClick() {
  Drive(TRunEvent::Start, SpeedNumber(cmbSpeed.Text()));
}

void TfrmMain::btnStopClick() {
  Drive(TRunEvent::Stop);
  DrawTape();
}

void TfrmMain::btnBackClick() {}

}  // namespace nastro::ui
