// Running the machine in the window: steps, timed and fast runs through the real event loop,
// commands arriving in the middle of a fast burst, the halt, reset, and the mark on the grid
// row of the rule that applies next.
#include <gdk/gdkkeysyms.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "ui/logic/run_texts.h"

namespace nastro::ui {
namespace {

using test::RunLoopFor;
using test::RunLoopUntil;
using test::TRow;

// Walks right for ever, every step moving the head by one: each time round the tape it passes
// the mark "M" (cell 0 of the strip, see WalkForEver) and adds one to a binary number written
// after it, least significant digit first, so no configuration ever comes back and the loop
// check never ends the walk. A walk over blank cells alone would be proven endless after one
// round.
const std::vector<TRow> kWalker = {{"A", "", "A", "", ">"},   {"A", "0", "A", "0", ">"},
                                   {"A", "1", "A", "1", ">"}, {"A", "M", "C", "M", ">"},
                                   {"C", "1", "C", "0", ">"}, {"C", "0", "A", "1", ">"},
                                   {"C", "", "A", "1", ">"}};
// Two steps, then no rule matches.
const std::vector<TRow> kTwoSteps = {{"q0", "", "q1", "1", ">"}, {"q1", "", "q2", "0", "-"}};

class RunControlTest : public test::RunWindowTest {
 protected:
  void TearDown() override {
    for (auto& q : queued)
      if (!q->Done) g_source_remove(q->Source);
    RunWindowTest::TearDown();
  }

  // Counts the clock's ticks, how deep they nest, and how far each moves the head.
  void Instrument() {
    auto tick = frm->tmrClock.OnTimer;
    frm->tmrClock.OnTimer = [this, tick] {
      ++ticks;
      ++depth;
      maxDepth = std::max(maxDepth, depth);
      const int32_t head = Machine().HeadPos();
      tick();
      advances.push_back(TapeIndex(int64_t{Machine().HeadPos()} - head));
      --depth;
    };
  }
  bool InBurst() const { return depth > 0; }

  // Runs action from inside the event loop once ready() holds: while a burst runs, that is
  // between two of its slices, as a click would arrive.
  void When(std::function<bool()> ready, std::function<void()> action) {
    auto q = std::make_unique<TQueued>();
    q->Ready = std::move(ready);
    q->Action = std::move(action);
    q->Source = g_timeout_add(
        2,
        [](gpointer p) -> gboolean {
          auto* q = static_cast<TQueued*>(p);
          if (!q->Ready()) return TRUE;
          q->Done = true;
          q->Action();
          return FALSE;
        },
        q.get());
    queued.push_back(std::move(q));
  }
  void DuringBurst(std::function<void()> action) {
    When([this] { return InBurst(); }, action);
  }
  // Ends a burst the way an emptied program does: the grid emptied too, since the mark reads
  // the grid back into the rules.
  void EndBurstSoon(int afterMs) {
    const double at = test::NowMs() + afterMs;
    When([at] { return test::NowMs() >= at; },
         [this] {
           for (int cell = 0; cell < Grid().Count(); ++cell) Grid().SetText(cell, "");
           Machine().SetRules({});
         });
  }

  // The walker from the mark, in state A.
  void WalkForEver() {
    SetGrid(kWalker);
    SetStrip({"M"});
    StartAt("A");
  }
  void Speed(int n) { frm->cmbSpeed.SetItemIndex(n); }
  bool Halted() const {
    return !frm->tmrClock.Enabled() && frm->lblState.Color() == clOrange &&
           frm->shpRun.BrushColor() == clStopped;
  }

  struct TQueued {
    std::function<bool()> Ready;
    std::function<void()> Action;
    guint Source = 0;
    bool Done = false;
  };
  std::vector<std::unique_ptr<TQueued>> queued;
  int ticks = 0, depth = 0, maxDepth = 0;
  std::vector<int32_t> advances;
};

TEST_F(RunControlTest, StepWithAnEmptyProgramHalts) {
  frm->btnStep.Click();
  EXPECT_TRUE(Halted());
  // Halted again by the next one.
  frm->btnStep.Click();
  EXPECT_TRUE(Halted());
}

TEST_F(RunControlTest, StepAppliesOneRuleAndMarksTheNext) {
  SetGrid(kTwoSteps);
  StartAt("q0");
  // The mark reads the grid as typed: the first rule applies next.
  EXPECT_EQ(HighlightedRows(), std::vector<int>{0});
  frm->btnStep.Click();
  EXPECT_EQ(Machine().CurrentState(), "q1");
  EXPECT_EQ(frm->lblState.Caption(), "q1");
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_EQ(frm->shpRun.BrushColor(), clStopped);
  EXPECT_FALSE(frm->tmrClock.Enabled());
  EXPECT_EQ(WorkTape(2), (std::vector<std::string>{"1", ""}));
  EXPECT_EQ(Machine().HeadPos(), 1);
  EXPECT_EQ(HighlightedRows(), std::vector<int>{1});

  frm->btnStep.Click();
  EXPECT_EQ(Machine().CurrentState(), "q2");
  EXPECT_EQ(WorkTape(2), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(Machine().HeadPos(), 1);  // "-" stays
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_TRUE(HighlightedRows().empty());

  frm->btnStep.Click();  // no rule for q2
  EXPECT_TRUE(Halted());
  EXPECT_EQ(frm->lblState.Caption(), "q2");

  // The next step after a halt makes the label light yellow again before it halts anew.
  SetGrid({{"q2", "0", "q3", "0", "<"}});
  frm->btnStep.Click();
  EXPECT_EQ(Machine().CurrentState(), "q3");
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_EQ(Machine().HeadPos(), 0);
}

// A state set by hand in the initial-state box moves the mark and restarts the counter, as a
// step does: the mark never points at the rule of the state before.
TEST_F(RunControlTest, TheInitialStateBoxMovesTheMark) {
  SetGrid(kTwoSteps);
  StartAt("q0");
  frm->btnStep.Click();
  ASSERT_EQ(HighlightedRows(), std::vector<int>{1});
  frm->cmbInitialState.SetFocus();
  RunLoopFor(30);
  gtk_entry_set_text(GTK_ENTRY(frm->cmbInitialState.Entry()), "q0");
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
    gdk_test_simulate_key(frm->Window()->window, -1, -1, GDK_KEY_Return, GdkModifierType(0), type);
  RunLoopFor(30);
  EXPECT_EQ(Machine().CurrentState(), "q0");
  EXPECT_EQ(HighlightedRows(), std::vector<int>{0});
  EXPECT_EQ(frm->lblSteps.Caption(), "Passi: 0");
}

TEST_F(RunControlTest, TheHeadWrapsAroundTheTape) {
  struct TCase {
    const char* Move;
    int32_t From, To;
  };
  for (const TCase& c : {TCase{">", TapeLength - 1, 0}, TCase{"<", 0, TapeLength - 1},
                         TCase{">", 5, 6}, TCase{"<", 5, 4}, TCase{"-", 5, 5}}) {
    SetGrid({{"a", "", "b", "x", c.Move}});
    StartAt("a");
    Machine().SetHeadPos(c.From);
    frm->btnStep.Click();
    EXPECT_EQ(Machine().HeadPos(), c.To) << c.Move << " from " << c.From;
    EXPECT_EQ(Machine().WorkCell(c.From), "x");
  }
}

TEST_F(RunControlTest, OfTwoRulesForOneConfigurationTheHigherApplies) {
  SetGrid({{"r", "", "s", "", "-"}, {"s", "", "t", "1", "-"}, {"s", "", "u", "2", "-"}});
  StartAt("r");
  frm->btnStep.Click();
  EXPECT_EQ(HighlightedRows(), std::vector<int>{1});
  frm->btnStep.Click();
  EXPECT_EQ(Machine().CurrentState(), "t");
  EXPECT_EQ(Machine().WorkCell(0), "1");
}

// A rule that never applies and a state never reached are marked in the grid with the text its
// tooltip shows; the mark of the rule that applies next stays on top.
TEST_F(RunControlTest, WarningsAreMarkedInTheGrid) {
  SetGrid({{"r", "", "s", "", "-"},
           {"s", "", "t", "1", "-"},
           {"s", "", "u", "2", "-"},
           {"z", "", "r", "", ">"}});
  StartAt("r");
  std::vector<std::string> warnings = TfrmMainProbe::RowWarnings(*frm);
  ASSERT_GE(warnings.size(), 4u);
  EXPECT_EQ(warnings[0], "");
  EXPECT_EQ(warnings[2],
            "Attenzione: la regola 3 non si applica mai: la regola 2, prima, ha lo stesso stato "
            "«s» e lo stesso simbolo «_»");
  EXPECT_EQ(warnings[3],
            "Attenzione: lo stato «z» (la regola 4) non si raggiunge mai: nessuna regola vi porta "
            "dallo stato iniziale «r»");
  for (int row : {2, 3})
    EXPECT_EQ(Grid().Colors(row * 5), (std::pair<int64_t, int64_t>{clWarningBack, clWarningText}));
  EXPECT_EQ(HighlightedRows(), std::vector<int>{0});
  // Fixed: the row is no longer a warning once its state is reached.
  SetGrid({{"r", "", "s", "", "-"},
           {"s", "", "t", "1", "-"},
           {"s", "1", "u", "2", "-"},
           {"t", "", "r", "", ">"}});
  frm->btnReset.Click();
  warnings = TfrmMainProbe::RowWarnings(*frm);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(warnings[static_cast<size_t>(row)], "") << row;
}

TEST_F(RunControlTest, BlankAndIncompleteRowsDoNotShiftTheMark) {
  SetGrid({{"q0", "a", "q0", "a", ">"},  // complete, does not match
           {"", "", "", "", ""},
           {"q0", "", "", "1", ">"},     // no next state: not a rule
           {"z", "", "q0", "", "-"},     // the first step
           {"q0", "", "q1", "", "-"},    // the rule that applies next
           {"q0", "", "q9", "", "-"}});  // same configuration, lower
  StartAt("z");
  frm->btnStep.Click();
  EXPECT_EQ(HighlightedRows(), std::vector<int>{4});
  frm->btnStep.Click();
  EXPECT_EQ(Machine().CurrentState(), "q1");
  EXPECT_TRUE(HighlightedRows().empty());
}

TEST_F(RunControlTest, TheMarkShowsOnTheScreen) {
  SetGrid({{"z", "", "q0", "", "-"}, {"q0", "", "q1", "1", ">"}});
  StartAt("z");
  frm->btnStep.Click();
  ASSERT_EQ(HighlightedRows(), std::vector<int>{1});
  frm->frmSplash().Hide();  // it stands over the grid for its first seconds
  RunLoopFor(50);
  GtkWidget* cell = Grid().WidgetOf(1 * 5 + 0);
  ASSERT_NE(cell, nullptr);
  GtkWidget* entry = gtk_bin_get_child(GTK_BIN(cell));
  int x = 0, y = 0;
  ASSERT_TRUE(gtk_widget_translate_coordinates(entry, frm->Window(), entry->allocation.width - 6,
                                               entry->allocation.height / 2, &x, &y));
  EXPECT_EQ(test::ScreenPixel(frm->Window(), x, y), clRuleBack);
  GtkWidget* above = gtk_bin_get_child(GTK_BIN(Grid().WidgetOf(0)));
  ASSERT_TRUE(gtk_widget_translate_coordinates(above, frm->Window(), above->allocation.width - 6,
                                               above->allocation.height / 2, &x, &y));
  EXPECT_EQ(test::ScreenPixel(frm->Window(), x, y), clCellNormalBack);
}

TEST_F(RunControlTest, StartSetsTheSpeedsInterval) {
  struct TCase {
    int Speed, Interval;
    bool Fast;
  };
  for (const TCase& c :
       {TCase{0, 100, true}, TCase{1, 201, false}, TCase{2, 401, false}, TCase{3, 601, false},
        TCase{4, 801, false}, TCase{5, 1001, false}, TCase{6, 1201, false}}) {
    frm->btnStop.Click();
    Machine().FFastMode = !c.Fast;
    Speed(c.Speed);
    frm->btnStart.Click();
    EXPECT_EQ(frm->tmrClock.Interval(), c.Interval) << "speed " << c.Speed;
    EXPECT_TRUE(frm->tmrClock.Enabled());
    EXPECT_EQ(Machine().FFastMode, c.Fast) << "speed " << c.Speed;
    EXPECT_EQ(frm->shpRun.BrushColor(), clRunning);
  }
  frm->btnStop.Click();
}

TEST_F(RunControlTest, ATimedRunStepsOncePerTickAndHaltsAtTheFirstTickWithoutARule) {
  Instrument();
  SetGrid(kTwoSteps);
  StartAt("q0");
  Speed(1);
  frm->btnStart.Click();
  ASSERT_TRUE(RunLoopUntil([&] { return !frm->tmrClock.Enabled(); }, 3000));
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(Machine().CurrentState(), "q2");
  EXPECT_TRUE(Halted());
  EXPECT_EQ(frm->lblState.Caption(), "q2");
}

TEST_F(RunControlTest, StartOnAHaltedMachineHaltsAtTheFirstTick) {
  frm->btnStep.Click();
  ASSERT_TRUE(Halted());
  Speed(1);
  frm->btnStart.Click();
  EXPECT_EQ(frm->shpRun.BrushColor(), clRunning);
  EXPECT_EQ(frm->lblState.Color(), clOrange);  // until the first tick
  ASSERT_TRUE(RunLoopUntil([&] { return !frm->tmrClock.Enabled(); }, 2000));
  EXPECT_TRUE(Halted());
}

TEST_F(RunControlTest, AFastRunEndsInTheFirstTickAndMarksTheHaltOneTickLater) {
  Instrument();
  // Turns the strip's ones into zeros and stops on the blank after them.
  SetGrid({{"w", "1", "w", "0", ">"}});
  std::vector<std::string> ones(25, "1");
  SetStrip(ones);
  StartAt("w");
  Speed(0);
  frm->btnStart.Click();
  ASSERT_TRUE(RunLoopUntil([&] { return ticks == 1 && depth == 0; }, 2000));
  EXPECT_EQ(Machine().HeadPos(), 25);
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_EQ(frm->shpRun.BrushColor(), clRunning);
  EXPECT_TRUE(frm->tmrClock.Enabled());
  ASSERT_TRUE(RunLoopUntil([&] { return !frm->tmrClock.Enabled(); }, 2000));
  EXPECT_EQ(ticks, 2);
  EXPECT_TRUE(Halted());
}

TEST_F(RunControlTest, StopEndsATimedRunAndKeepsTheFastFlag) {
  WalkForEver();
  for (int speed : {0, 2}) {
    Speed(speed);
    frm->btnStart.Click();
    frm->btnStop.Click();
    EXPECT_FALSE(frm->tmrClock.Enabled());
    EXPECT_EQ(frm->shpRun.BrushColor(), clStopped);
    EXPECT_EQ(Machine().FFastMode, speed == 0);
  }
}

TEST_F(RunControlTest, ResetRestoresTheStartingConfiguration) {
  SetGrid({{"q0", "a", "q1", "b", ">"}});
  SetStrip({"a", "c"});
  StartAt("q0");
  frm->btnStep.Click();
  frm->btnStep.Click();  // halts in q1
  ASSERT_TRUE(Halted());
  Machine().FFastMode = true;
  Speed(2);
  frm->btnStart.Click();
  SetStrip({"a", "d"});
  frm->btnReset.Click();
  EXPECT_FALSE(frm->tmrClock.Enabled());
  EXPECT_EQ(Machine().CurrentState(), "q0");
  EXPECT_EQ(frm->lblState.Caption(), "q0");
  EXPECT_EQ(frm->cmbInitialState.Text(), "q0");
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_EQ(frm->shpRun.BrushColor(), clStopped);  // nothing runs after a reset
  EXPECT_FALSE(Machine().FFastMode);               // Avvia at speed 2 cleared it; reset not
  EXPECT_EQ(Machine().HeadPos(), 0);
  EXPECT_EQ(WorkTape(2), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(InputTape(2), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(HighlightedRows(), std::vector<int>{0});
}

TEST_F(RunControlTest, StopEndsABurstAtItsNextSlice) {
  Instrument();
  WalkForEver();
  Speed(0);
  frm->btnStart.Click();
  int64_t stepsAtStop = -1;
  DuringBurst([&] {
    frm->btnStop.Click();
    stepsAtStop = Machine().Steps();
  });
  ASSERT_TRUE(RunLoopUntil([&] { return ticks == 1 && depth == 0; }, 3000));
  // Not one step after "Ferma": the burst returned at its next slice.
  EXPECT_EQ(Machine().Steps(), stepsAtStop);
  EXPECT_FALSE(frm->tmrClock.Enabled());
  EXPECT_EQ(frm->shpRun.BrushColor(), clStopped);
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);  // no halt
  EXPECT_EQ(frm->lblState.Caption(), Machine().CurrentState());
  EXPECT_EQ(frm->lblSteps.Caption(), StepsCaption(stepsAtStop));
  // The mark shows the rule that applies where the walk stopped.
  const std::vector<int> marked = HighlightedRows();
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(GridRow(marked[0])[0], Machine().CurrentState());
  EXPECT_EQ(GridRow(marked[0])[1], Machine().WorkCell(Machine().HeadPos()));
  RunLoopFor(250);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(Machine().Steps(), stepsAtStop);
}

TEST_F(RunControlTest, StepDuringABurstEndsItAfterAtMostOneMoreStep) {
  Instrument();
  WalkForEver();
  Speed(0);
  frm->btnStart.Click();
  int32_t headBefore = -1, headAfterStep = -1;
  DuringBurst([&] {
    headBefore = Machine().HeadPos();
    frm->btnStep.Click();
    headAfterStep = Machine().HeadPos();
  });
  ASSERT_TRUE(RunLoopUntil([&] { return ticks == 1 && depth == 0; }, 3000));
  EXPECT_EQ(headAfterStep, TapeIndex(headBefore + 1));
  const int32_t extra = TapeIndex(int64_t{Machine().HeadPos()} - headAfterStep);
  EXPECT_LE(extra, 1);
  EXPECT_FALSE(Machine().FFastMode);
  EXPECT_EQ(frm->shpRun.BrushColor(), clStopped);
  // The run goes on at one step per 100 ms tick.
  EXPECT_TRUE(frm->tmrClock.Enabled());
  EXPECT_EQ(frm->tmrClock.Interval(), 100);
  ASSERT_TRUE(RunLoopUntil([&] { return ticks == 4; }, 2000));
  EXPECT_EQ(std::vector<int32_t>(advances.begin() + 1, advances.end()),
            (std::vector<int32_t>{1, 1, 1}));
  frm->btnStop.Click();
}

TEST_F(RunControlTest, StartAtATimedSpeedDuringABurstEndsIt) {
  Instrument();
  WalkForEver();
  Speed(0);
  frm->btnStart.Click();
  int32_t headAtClick = -1;
  DuringBurst([&] {
    headAtClick = Machine().HeadPos();
    Speed(3);
    frm->btnStart.Click();
  });
  ASSERT_TRUE(RunLoopUntil([&] { return ticks == 1 && depth == 0; }, 3000));
  EXPECT_LE(TapeIndex(int64_t{Machine().HeadPos()} - headAtClick), 1);
  EXPECT_TRUE(frm->tmrClock.Enabled());
  EXPECT_EQ(frm->tmrClock.Interval(), 601);
  EXPECT_EQ(frm->shpRun.BrushColor(), clRunning);
  frm->btnStop.Click();
}

TEST_F(RunControlTest, StartAtSpeedZeroDuringABurstLetsItGoOn) {
  Instrument();
  WalkForEver();
  Speed(0);
  frm->btnStart.Click();
  bool stillRunning = false;
  DuringBurst([&] {
    frm->btnStart.Click();
    EndBurstSoon(300);
    When([&, at = test::NowMs() + 250] { return test::NowMs() >= at; },
         [&] { stillRunning = InBurst(); });
  });
  ASSERT_TRUE(RunLoopUntil([&] { return ticks >= 1 && depth == 0; }, 3000));
  EXPECT_TRUE(stillRunning);
  EXPECT_EQ(maxDepth, 1);  // the running clock does not tick into its own burst
  frm->btnStop.Click();
}

TEST_F(RunControlTest, ResetDuringABurstEndsItThenResets) {
  Instrument();
  // From the reset configuration the walker would meet an x and go on in state B.
  std::vector<TRow> grid = kWalker;
  grid.push_back({"A", "x", "B", "y", "-"});
  SetGrid(grid);
  SetStrip({"M"});
  StartAt("A");
  Speed(0);
  frm->btnStart.Click();
  DuringBurst([&] {
    SetStrip({"x"});
    frm->btnReset.Click();
  });
  ASSERT_TRUE(RunLoopUntil([&] { return ticks == 1 && depth == 0; }, 3000));
  RunLoopFor(250);
  EXPECT_EQ(ticks, 1);
  // Nothing ran after the reset.
  EXPECT_EQ(Machine().CurrentState(), "A");
  EXPECT_EQ(Machine().WorkCell(0), "x");
  EXPECT_EQ(Machine().HeadPos(), 0);
  EXPECT_EQ(Machine().Steps(), 0);
  EXPECT_FALSE(frm->tmrClock.Enabled());
  EXPECT_EQ(frm->shpRun.BrushColor(), clStopped);
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_EQ(frm->lblState.Caption(), "A");
  EXPECT_EQ(frm->lblSteps.Caption(), "Passi: 0");
  EXPECT_EQ(HighlightedRows(), std::vector<int>{7});
}

TEST_F(RunControlTest, ANewRunStartedDuringABurstTicksIntoIt) {
  Instrument();
  WalkForEver();
  Speed(0);
  frm->btnStart.Click();
  DuringBurst([&] {
    frm->btnStop.Click();
    frm->btnStart.Click();
    // Ends both bursts once the new run's tick has come.
    When([&] { return depth == 2; }, [&] { EndBurstSoon(20); });
  });
  ASSERT_TRUE(RunLoopUntil([&] { return ticks >= 2 && depth == 0; }, 3000));
  EXPECT_EQ(maxDepth, 2);
  frm->btnStop.Click();
}

TEST_F(RunControlTest, TheStateLabelFollowsABurst) {
  Instrument();
  // The walker, going between two states at every step.
  // (Its number's zeros are blanks: the grid has ten rows.)
  SetGrid({{"p", "", "r", "", ">"},
           {"r", "", "p", "", ">"},
           {"p", "1", "r", "1", ">"},
           {"r", "1", "p", "1", ">"},
           {"p", "M", "C", "M", ">"},
           {"r", "M", "C", "M", ">"},
           {"C", "1", "C", "", ">"},
           {"C", "", "p", "1", ">"}});
  SetStrip({"M"});
  StartAt("p");
  Speed(0);
  frm->btnStart.Click();
  std::vector<std::string> seen;
  DuringBurst([&] {
    seen.push_back(frm->lblState.Caption());
    EndBurstSoon(0);
  });
  ASSERT_TRUE(RunLoopUntil([&] { return ticks == 1 && depth == 0; }, 3000));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0] == "p" || seen[0] == "r" || seen[0] == "C") << seen[0];
  EXPECT_EQ(frm->lblState.Caption(), Machine().CurrentState());
  frm->btnStop.Click();
}

TEST_F(RunControlTest, ClosingTheWindowEndsAnEndlessBurst) {
  Instrument();
  WalkForEver();
  Speed(0);
  frm->btnStart.Click();
  DuringBurst([&] { frm->OnClose(); });
  // The burst gives way at its next slice: it has ended, the clock did not tick again. The
  // wait is only a bound for a burst that never ends; how fast it ends is measured in bench/.
  ASSERT_TRUE(RunLoopUntil([&] { return ticks == 1 && depth == 0; }, 10000));
  EXPECT_TRUE(TfrmMainProbe::Closing(*frm));
  EXPECT_FALSE(frm->tmrClock.Enabled());
}

}  // namespace
}  // namespace nastro::ui
