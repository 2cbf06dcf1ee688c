#include "ui/logic/run_state.h"

#include <charconv>

namespace nastro::ui {

TPace PaceOfSpeed(int speed) {
  if (speed <= 0) return {true, 100};
  return {false, speed * 200 + 1};
}

int SpeedNumber(const std::string& text) {
  // The list offers "0" to "6" only; anything else counts as the fastest.
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  return error == std::errc() && end == text.data() + text.size() ? n : 0;
}

TLabelTone ToneAt(bool atLoopProof) {
  return atLoopProof ? TLabelTone::Looping : TLabelTone::Normal;
}

TRunEffects TRunState::Handle(TRunEvent event, int speed, TLabelTone at) {
  TRunEffects e;
  switch (event) {
    case TRunEvent::Step:
      // A fast run drops to one step per tick of the clock, which keeps going.
      e.FastMode = false;
      e.Indicator = TIndicator::Running;
      break;
    case TRunEvent::StepDone:
      e.Indicator = TIndicator::Stopped;
      break;
    case TRunEvent::Start: {
      const TPace pace = PaceOfSpeed(speed);
      e.FastMode = pace.FastMode;
      e.Interval = pace.Interval;
      e.Clock = true;
      e.Indicator = TIndicator::Running;
      break;
    }
    case TRunEvent::Stop:
      e.Clock = false;
      e.Indicator = TIndicator::Stopped;
      break;
    case TRunEvent::Reset:
      // Nothing runs after a reset, so the indicator says so; fast mode is left as it is.
      e.Clock = false;
      e.Indicator = TIndicator::Stopped;
      e.Label = TLabelTone::Normal;
      break;
    case TRunEvent::Tick:
    case TRunEvent::StateSet:
      e.Label = TLabelTone::Normal;
      break;
    case TRunEvent::Halt:
      e.Clock = false;
      e.Indicator = TIndicator::Stopped;
      e.Label = TLabelTone::Halted;
      break;
    case TRunEvent::Loop:
      e.Clock = false;
      e.Indicator = TIndicator::Stopped;
      e.Label = TLabelTone::Looping;
      break;
    case TRunEvent::Travel:
      e.Clock = false;
      e.Indicator = TIndicator::Stopped;
      e.Label = at;
      break;
  }
  Keep(e);
  return e;
}

void TRunState::Keep(const TRunEffects& e) {
  if (e.FastMode) FFastMode = *e.FastMode;
  if (e.Interval) FInterval = *e.Interval;
  if (e.Clock) FClock = *e.Clock;
  if (e.Indicator) FIndicator = *e.Indicator;
  if (e.Label) FLabel = *e.Label;
}

}  // namespace nastro::ui
