// What each run command, a tick and a halt do to the clock, fast mode, indicator and label.
#include "ui/logic/run_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nastro::ui {
namespace {

using enum TRunEvent;
constexpr TIndicator kOff = TIndicator::Stopped;
constexpr TIndicator kOn = TIndicator::Running;
constexpr TLabelTone kNormal = TLabelTone::Normal;
constexpr TLabelTone kHalted = TLabelTone::Halted;
constexpr TLabelTone kLooping = TLabelTone::Looping;

TEST(RunState, StartsStoppedSlowWithTheNormalLabel) {
  const TRunState run;
  EXPECT_FALSE(run.Clock());
  EXPECT_FALSE(run.FastMode());
  EXPECT_EQ(run.Indicator(), kOff);
  EXPECT_EQ(run.Label(), kNormal);
}

// Each case runs on a fresh TRunState, so only the one event's outputs are compared; members not
// named in an expected TRunEffects keep that type's defaults, and the equality checks those as
// well.
TEST(RunState, EachEventSetsExactlyItsOutputs) {
  struct TCase {
    TRunEvent Event;
    int Speed;
    TRunEffects Expected;
    TLabelTone At = kNormal;  // for Travel
  };
  // Start at speed 0 turns fast mode on with interval 100; any other speed is timed, with interval
  // 200 × speed + 1, so speed 1 gives 201 and speed 6 gives 1201.
  const TCase cases[] = {
      {Step, 0, {.FastMode = false, .Indicator = kOn}},
      {StepDone, 0, {.Indicator = kOff}},
      {Start, 0, {.FastMode = true, .Interval = 100, .Clock = true, .Indicator = kOn}},
      {Start, 1, {.FastMode = false, .Interval = 201, .Clock = true, .Indicator = kOn}},
      {Start, 6, {.FastMode = false, .Interval = 1201, .Clock = true, .Indicator = kOn}},
      {Stop, 0, {.Clock = false, .Indicator = kOff}},
      {Reset, 0, {.Clock = false, .Indicator = kOff, .Label = kNormal}},
      {Tick, 0, {.Label = kNormal}},
      {Halt, 0, {.Clock = false, .Indicator = kOff, .Label = kHalted}},
      {StateSet, 0, {.Label = kNormal}},
      {Loop, 0, {.Clock = false, .Indicator = kOff, .Label = kLooping}},
      {Travel, 0, {.Clock = false, .Indicator = kOff, .Label = kNormal}, kNormal},
      {Travel, 0, {.Clock = false, .Indicator = kOff, .Label = kHalted}, kHalted},
      {Travel, 0, {.Clock = false, .Indicator = kOff, .Label = kLooping}, kLooping},
  };
  // The three Travel cases show that its Label is whatever tone is passed as the third argument,
  // while in each of them Clock and Indicator are turned off.
  for (const TCase& c : cases) {
    TRunState run;
    EXPECT_EQ(run.Handle(c.Event, c.Speed, c.At), c.Expected)
        << static_cast<int>(c.Event) << " speed " << c.Speed;
  }
}

// Outputs an event leaves out keep what the events before it set.
TEST(RunState, SequencesKeepWhatLaterEventsLeaveAlone) {
  struct TCase {
    const char* Name;
    std::vector<TRunEvent> Events;
    int Speed;  // for Start
    bool Clock, FastMode;
    TIndicator Indicator;
    TLabelTone Label;
  };
  // "Reset stops the run and leaves fast mode" expects FastMode still true: Reset sets only Clock,
  // Indicator and Label, so the flag that Start set survives.
  const TCase cases[] = {
      {"fast run", {Start}, 0, true, true, kOn, kNormal},
      {"timed run halts", {Start, Tick, Halt}, 3, false, false, kOff, kHalted},
      {"Passo during a fast run slows it, the clock goes on",
       {Start, Step, Tick, StepDone},
       0,
       true,
       false,
       kOff,
       kNormal},
      {"Reset stops the run and leaves fast mode", {Start, Reset}, 0, false, true, kOff, kNormal},
      {"Ferma stops the clock", {Start, Stop}, 2, false, false, kOff, kNormal},
      {"a halt then a new state",
       {Step, Tick, Halt, StepDone, StateSet},
       0,
       false,
       false,
       kOff,
       kNormal},
      {"a tick after a halt clears the orange", {Halt, Tick}, 0, false, false, kOff, kNormal},
      {"a fast run proves a loop", {Start, Tick, Loop}, 0, false, true, kOff, kLooping},
      {"a step after the proof runs on",
       {Start, Tick, Loop, Step, Tick, StepDone},
       0,
       false,
       false,
       kOff,
       kNormal},
      {"Indietro during a timed run ends it",
       {Start, Tick, Travel},
       4,
       false,
       false,
       kOff,
       kNormal},
      {"Reset after a loop", {Start, Loop, Reset}, 0, false, true, kOff, kNormal},
  };
  for (const TCase& c : cases) {
    TRunState run;
    // Handle is called with two arguments here, so the tone argument takes its default. Speed goes
    // to every event, though in the table above only Start's effects vary with it.
    for (TRunEvent e : c.Events) run.Handle(e, c.Speed);
    EXPECT_EQ(run.Clock(), c.Clock) << c.Name;
    EXPECT_EQ(run.FastMode(), c.FastMode) << c.Name;
    EXPECT_EQ(run.Indicator(), c.Indicator) << c.Name;
    EXPECT_EQ(run.Label(), c.Label) << c.Name;
  }
}

// A fast burst gives way at its next slice to every command that ends the run.
TEST(RunState, ABurstGoesOnOnlyWhileAFastRunDoes) {
  struct TCase {
    const char* Name;
    std::vector<TRunEvent> Events;
    int Speed;
    bool GoesOn;
  };
  const TCase cases[] = {
      {"fast run", {Start, Tick}, 0, true},
      {"Ferma", {Start, Tick, Stop}, 0, false},
      {"Reset", {Start, Tick, Reset}, 0, false},
      {"Passo", {Start, Tick, Step}, 0, false},
      {"Avvia at a timed speed", {Start, Tick, Start}, 3, false},
      {"Ferma then Avvia again", {Start, Tick, Stop, Start}, 0, true},
      {"a loop", {Start, Tick, Loop}, 0, false},
      {"a halt", {Start, Tick, Halt}, 0, false},
      {"Indietro", {Start, Tick, Travel}, 0, false},
      {"a new state by hand does not stop it", {Start, Tick, StateSet}, 0, true},
  };
  for (const TCase& c : cases) {
    TRunState run;
    // Start at speed 0 is handled first, so every case begins in a fast run. The loop then begins
    // at index 1 because each list's first event is that same Start. The later events use the
    // case's speed, which is how "Avvia at a timed speed" (3) ends the burst.
    run.Handle(Start, 0);
    for (size_t i = 1; i < c.Events.size(); ++i) run.Handle(c.Events[i], c.Speed);
    EXPECT_EQ(run.BurstGoesOn(), c.GoesOn) << c.Name;
  }
}

TEST(RunState, TheToneOfAStepReachedAgain) {
  EXPECT_EQ(ToneAt(false), kNormal);
  EXPECT_EQ(ToneAt(true), kLooping);
}

TEST(RunState, SpeedTextsAndTheirPace) {
  struct TCase {
    std::string Text;
    int Speed;
    TPace Pace;
  };
  // SpeedNumber reads only a whole integer text, giving 0 for "", "x" and "2a" but -3 for "-3".
  // PaceOfSpeed treats any speed of 0 or below as fast at 100, and a speed n above 0 as timed at
  // 200n + 1, so 4 gives 801.
  const TCase cases[] = {
      {"0", 0, {true, 100}},   {"1", 1, {false, 201}},  {"4", 4, {false, 801}},
      {"6", 6, {false, 1201}}, {"", 0, {true, 100}},    {"x", 0, {true, 100}},
      {"2a", 0, {true, 100}},  {"-3", -3, {true, 100}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SpeedNumber(c.Text), c.Speed) << '"' << c.Text << '"';
    EXPECT_EQ(PaceOfSpeed(SpeedNumber(c.Text)), c.Pace) << '"' << c.Text << '"';
  }
}

}  // namespace
}  // namespace nastro::ui
