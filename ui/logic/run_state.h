// The run-state machine the window drives: what "Passo", "Avvia", "Ferma", "Reset", a tick and
// a halt do to the clock, fast mode, the run indicator and the state label's colour. Plain
// C++: the window turns the effects into timer calls and colours.
//
// To add a rule, add an event (or change an event's case) in TRunState::Handle; each case
// lists every output it sets, and outputs it leaves out keep their values.
#pragma once

#include <optional>
#include <string>

namespace nastro::ui {

// The square beside the speed box: red while nothing runs, green while a run goes on.
enum class TIndicator { Stopped, Running };
// The state label's background: light yellow, orange once the machine has halted, violet when
// an endless loop has been proven.
enum class TLabelTone { Normal, Halted, Looping };

enum class TRunEvent {
  Step,      // "Passo" pressed: one step now, in slow mode; the indicator lights meanwhile
  StepDone,  // the step of "Passo" is over
  Start,     // "Avvia" pressed, with the speed chosen
  Stop,      // "Ferma" pressed: the run ends, a fast burst at its next slice
  Reset,     // "Reset" pressed: the run ends, then the machine is reset
  Tick,      // a step begins (the clock fired, or "Passo"): the label leaves the halt colour
  Halt,      // no rule applied at the first search of a step
  StateSet,  // a new configuration set by hand (initial-state box, a load, "Pulisci")
  Loop,      // the step just made proved an endless loop
  Travel,    // "Indietro" or "Vai al passo" went to another step; the run ends there
};

// The outputs one event sets, in the order the window applies them; empty ones stay.
struct TRunEffects {
  std::optional<bool> FastMode{};
  std::optional<int> Interval{};  // the clock's interval in milliseconds
  std::optional<bool> Clock{};    // the clock enabled
  std::optional<TIndicator> Indicator{};
  std::optional<TLabelTone> Label{};
  bool operator==(const TRunEffects&) const = default;
};

// How a speed from the list runs: 1 to 6 one step every speed × 200 + 1 ms; 0 (or anything
// that is not a number) in fast mode, the clock at 100 ms to hand the machine its slices.
struct TPace {
  bool FastMode = false;
  int Interval = 0;
  bool operator==(const TPace&) const = default;
};
TPace PaceOfSpeed(int speed);
// The speed box's text as a number; anything else counts as the fastest (0).
int SpeedNumber(const std::string& text);

// What the label shows at a step reached again through the history: what a step reaching it
// showed. That is the loop at the step that proved it (a step made later, past the proof, is an
// ordinary step), else the normal colour, also where no rule applies: the halt shows when a
// step is tried there, however the configuration was reached.
TLabelTone ToneAt(bool atLoopProof);

class TRunState {
 public:
  // Applies one event; `speed` is read by Start only, `at` by Travel only. Answers what the
  // window must change.
  TRunEffects Handle(TRunEvent event, int speed = 0, TLabelTone at = TLabelTone::Normal);

  // A fast burst hands control back between two slices: it goes on only while the clock runs
  // in fast mode, so "Ferma", "Reset", "Passo", a halt, a loop or a trip through the history
  // end it there.
  bool BurstGoesOn() const { return FClock && FFastMode; }

  bool FastMode() const { return FFastMode; }
  int Interval() const { return FInterval; }
  bool Clock() const { return FClock; }
  TIndicator Indicator() const { return FIndicator; }
  TLabelTone Label() const { return FLabel; }

 private:
  void Keep(const TRunEffects& effects);

  bool FFastMode = false;
  int FInterval = 0;
  bool FClock = false;
  TIndicator FIndicator = TIndicator::Stopped;
  TLabelTone FLabel = TLabelTone::Normal;
};

}  // namespace nastro::ui
