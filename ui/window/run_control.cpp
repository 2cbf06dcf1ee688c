// Running the machine: one step, timed and fast runs, stop, reset, going back through the
// history, the keys of the run buttons, and the mark on the grid row of the rule that applies
// next.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "ui/logic/run_texts.h"
#include "ui/logic/window_rules.h"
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
constexpr int kF10 = 121;
}  // namespace

void TfrmMain::ExecuteStep() {
  ReadProgramGrid();
  Drive(TRunEvent::Tick);
  bool applied = false;
  for (;;) {
    // Without fast mode the engine applies at most one rule; in fast mode it runs until
    // the slice is over. Everything it reads is read afresh on each call, so commands
    // handled between two calls (a new program, a cell typed) count from the next one.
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
    if (r.End == TBurstEnd::Loop) {
      Drive(TRunEvent::Loop);
      break;
    }
    if (r.End == TBurstEnd::FastModeOff) break;
    Application().ProcessMessages();
    // "Ferma", "Reset", "Indietro", ... handled just now end the burst here.
    if (FClosing || !FRun.BurstGoesOn()) break;
  }
  DrawTape();
  HighlightRule(true);
}

void TfrmMain::ShowCurrentState() {
  // Redrawing a label costs more than comparing its text: a fast run comes here every slice.
  const std::string& state = FMachine.CurrentState();
  if (lblState.Caption() != state) lblState.SetCaption(state);
  const std::string steps = StepsCaption(FMachine.Steps());
  if (lblSteps.Caption() != steps) lblSteps.SetCaption(steps);
  const TLabelTone tone = FRun.Label();
  const std::string reason = WithTapeRound(
      ReasonText(tone, tone == TLabelTone::Halted ? FMachine.HaltReason() : std::nullopt,
                 tone == TLabelTone::Looping ? FMachine.Loop() : std::nullopt),
      FMachine.HeadWentRound());
  if (lblReason.Caption() != reason) {
    lblReason.SetCaption(reason);
    lblReason.SetHint(reason);
  }
  FollowConfigurationInDiagram();
  FollowStepInStoria();
}

void TfrmMain::Drive(TRunEvent event, int speed, TLabelTone at) {
  const TRunEffects e = FRun.Handle(event, speed, at);
  if (e.FastMode) FMachine.FFastMode = *e.FastMode;
  if (e.Interval) tmrClock.SetInterval(*e.Interval);
  if (e.Clock) tmrClock.SetEnabled(*e.Clock);
  if (e.Indicator) shpRun.SetBrushColor(IndicatorColor(*e.Indicator));
  if (e.Label) {
    lblState.SetColor(LabelColor(*e.Label));
    ShowCurrentState();
  }
}

TColor TfrmMain::IndicatorColor(TIndicator indicator) {
  return indicator == TIndicator::Running ? clRunning : clStopped;
}

TColor TfrmMain::LabelColor(TLabelTone tone) {
  switch (tone) {
    case TLabelTone::Halted:
      return clOrange;
    case TLabelTone::Looping:
      return clLoopViolet;
    case TLabelTone::Normal:
      break;
  }
  return clLightYellow;
}

void TfrmMain::HighlightRule(bool scroll) {
  // The mark follows the grid as it stands, read exactly as a step reads it: after a row
  // command or an edit it never points at a rule that has moved.
  ReadProgramGrid();
  const int32_t rows = ProgramRowCount();
  for (int32_t row = 0; row < rows; ++row)
    SetProgramRowColors(row, clCellNormalBack, clCellNormalText);
  MarkGridWarnings();
  const int32_t row = GridRowOfRule(FMachine.FindRule(), rows,
                                    [this](int32_t r) { return ProgramRowHoldsRule(r); });
  if (row >= 0) SetProgramRowColors(row, clRuleBack, clRuleText);
  if (row >= 0 && scroll) ScrollGridToRow(row);
  FollowConfigurationInDiagram();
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

void TfrmMain::tmrClockTimer() {
  ExecuteStep();
}

void TfrmMain::btnResetClick() {
  // Any run ends first (a fast burst at its next slice), then the machine is reset.
  Drive(TRunEvent::Reset);
  FMachine.SetCurrentState(FMachine.FInitialState);
  lblState.SetCaption(FMachine.FInitialState);
  cmbInitialState.SetText(FMachine.FInitialState);
  ReadInputCells();
  FMachine.ResetTape();
  FMachine.RestartHistory();
  ShowCurrentState();
  DrawTape();
  HighlightRule(true);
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
  HighlightRule(true);
}

void TfrmMain::btnBackClick() {
  if (FMachine.StepBack()) ShowStepReached();
}

void TfrmMain::edtGoToStepKeyDown(int& key, unsigned /*shift*/) {
  if (key != kEnter) return;
  key = 0;
  const std::optional<int64_t> step = ParseStepNumber(edtGoToStep.Text());
  if (step) GoToStepShown(*step);
  edtGoToStep.SelectAll();
}

void TfrmMain::GoToStepShown(int64_t step) {
  // A step beyond the last one reached goes to the last one.
  const int64_t target = std::min(step, FMachine.HighestStep());
  if (target != FMachine.Steps() && FMachine.GoToStep(target)) ShowStepReached();
  edtGoToStep.SetText(GroupThousands(FMachine.Steps()));
}

void TfrmMain::ShowStepReached() {
  // What the label says there is read from the grid as it stands, like the mark.
  ReadProgramGrid();
  const std::optional<TLoop> loop = FMachine.Loop();
  Drive(TRunEvent::Travel, 0,
        ToneAt(FMachine.FindRule() >= 0, loop && loop->ProvenAt == FMachine.Steps()));
  ShowCurrentState();
  DrawTape();
  HighlightRule(true);  // the diagram follows from there
}

void TfrmMain::FormKeyDown(int& key, unsigned shift) {
  if ((shift & (ssCtrl | ssAlt)) != 0) return;
  const bool shifted = (shift & ssShift) != 0;
  TButton* button = nullptr;
  if (key == kF5) button = shifted ? &btnStop : &btnStart;
  if (key == kF10) button = shifted ? &btnBack : &btnStep;
  if (button == nullptr) return;
  key = 0;
  button->Click();
}

}  // namespace nastro::ui
