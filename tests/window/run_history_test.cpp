// Understanding a run in the window: why the machine stopped (a halt, a proven endless loop) in
// every kind of run, "Indietro" and "Vai al passo" typed, the run keys wherever the focus is.
// What the commands mean is tested on the session (tests/model); here what the window shows.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "ui/logic/run_texts.h"

namespace nastro::ui {
namespace {

using test::RunLoopFor;
using test::RunLoopUntil;
using test::TRow;

// Two steps, then no rule for q2 with the 0 it wrote under the head.
const std::vector<TRow> kTwoSteps = {{"q0", "", "q1", "1", ">"}, {"q1", "", "q2", "0", "-"}};
// Two states handing over to each other on the spot: the same two steps for ever.
const std::vector<TRow> kPingPong = {{"p", "", "r", "", "-"}, {"r", "", "p", "", "-"}};
// Turns 25 ones into zeros, then halts on the blank after them.
const std::vector<TRow> kZeros = {{"w", "1", "w", "0", ">"}};

class RunHistoryTest : public test::RunWindowTest {
 protected:
  void SetUp() override {
    RunWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TakeFocus();
  }
  void Back() { frm->btnBack.Click(); }
  void GoTo(const std::string& typed) {
    frm->edtGoToStep.SetFocus();
    Settle();
    frm->edtGoToStep.SetText(typed);
    Key(GDK_KEY_Return);
  }
  void RunFast() {
    frm->cmbSpeed.SetItemIndex(0);
    frm->btnStart.Click();
    ASSERT_TRUE(RunLoopUntil([&] { return !frm->tmrClock.Enabled(); }, 5000));
  }
  std::string Steps() { return frm->lblSteps.Caption(); }
  std::string Reason() { return frm->lblReason.Caption(); }
  // What the window shows of a configuration.
  struct TShown {
    std::string State, Steps, Reason;
    int32_t Head;
    std::vector<std::string> Tape;
    std::vector<int> Marked;
    TColor Label;
    bool operator==(const TShown&) const = default;
  };
  TShown Shown() {
    return {frm->lblState.Caption(), Steps(),     Reason(),
            Machine().HeadPos(),     WorkTape(4), HighlightedRows(),
            frm->lblState.Color()};
  }
};

// A program longer than the grid's view: the mark stays in view as the run and "Indietro" move
// it, so the rule that applies next is always seen.
TEST_F(RunHistoryTest, TheGridScrollsToTheMarkedRule) {
  std::vector<test::TRow> rows;
  for (int i = 0; i < 30; ++i)
    rows.push_back({"s" + std::to_string(i), "", "s" + std::to_string(i + 1), "", ">"});
  TfrmMainProbe::EnsureProgramRows(*frm, 30);
  SetGrid(rows);
  StartAt("s0");
  const auto markedInView = [&] {
    const std::vector<int> marked = HighlightedRows();
    if (marked.size() != 1) return false;
    const TCellRect r = TfrmMainProbe::ProgramCellGeometry(*frm, marked[0] * 5);
    const TCellRect view = Grid().View();
    return r.Top >= view.Top && r.Top + r.Height <= view.Top + view.Height;
  };
  for (int i = 0; i < 29; ++i) frm->btnStep.Click();
  Settle();
  EXPECT_EQ(HighlightedRows(), std::vector<int>{29});
  EXPECT_TRUE(markedInView());
  for (int i = 0; i < 29; ++i) Back();
  Settle();
  EXPECT_EQ(HighlightedRows(), std::vector<int>{0});
  EXPECT_TRUE(markedInView());
}

// F9 in a row of the grid marks it as a stopping point (real keys): a fast run stops before its
// rule with the explanation; "Avvia" goes on past it; F9 again takes the mark away.
TEST_F(RunHistoryTest, F9MarksAStoppingPointThatEveryRunStopsAt) {
  SetGrid({{"a", "", "b", "1", ">"},
           {"b", "", "c", "1", ">"},
           {"c", "", "d", "1", ">"},
           {"d", "", "e", "1", ">"}});
  StartAt("a");
  Grid().SetFocus(2 * 5 + 1);
  Settle();
  Key(GDK_KEY_F9);
  EXPECT_EQ(Grid().Colors(2 * 5), (std::pair<int64_t, int64_t>{clStopPointBack, clStopPointText}));
  RunFast();
  EXPECT_EQ(Steps(), "Passi: 2");
  EXPECT_EQ(Reason(), "Punto di arresto: la regola della riga 3 sta per essere applicata");
  EXPECT_EQ(HighlightedRows(), std::vector<int>{2});
  RunFast();
  EXPECT_EQ(Steps(), "Passi: 4");
  Grid().SetFocus(2 * 5 + 1);
  Settle();
  Key(GDK_KEY_F9);
  EXPECT_EQ(Grid().Colors(2 * 5),
            (std::pair<int64_t, int64_t>{clCellNormalBack, clCellNormalText}));
}

TEST_F(RunHistoryTest, AHaltIsExplainedBesideTheState) {
  // No initial state chosen: the explanation says so, not an empty name in quotes.
  frm->btnStep.Click();
  EXPECT_EQ(Reason(), "Manca lo stato iniziale: scegline uno nella casella «Stato iniziale»");
  SetGrid(kTwoSteps);
  StartAt("q0");
  EXPECT_EQ(Reason(), "");  // a reset starts afresh
  for (int i = 0; i < 3; ++i) frm->btnStep.Click();
  EXPECT_EQ(frm->lblState.Color(), clOrange);
  EXPECT_EQ(Reason(), "Nessuna regola per lo stato «q2» con il simbolo «0»");
  EXPECT_EQ(frm->lblReason.Hint(), Reason());
  std::string shown = frm->lblReason.ShownText();
  std::replace(shown.begin(), shown.end(), '\n', ' ');
  EXPECT_EQ(shown, Reason());
  EXPECT_TRUE(frm->lblReason.Visible());
  // The band the explanation stands in, whatever its text.
  EXPECT_EQ(frm->lblReason.Width(), 370);
  EXPECT_EQ(frm->lblReason.Height(), 36);
  RunLoopFor(50);
  EXPECT_EQ(frm->lblReason.Widget()->allocation.width, 370);
  EXPECT_EQ(Steps(), "Passi: 2");
}

TEST_F(RunHistoryTest, AProvenLoopStopsTheRunInEveryKindOfRun) {
  const std::string words =
      "Ciclo infinito: dal passo 0 la macchina ripete per sempre gli stessi 2 passi";
  // Fast, timed, and step by step.
  for (int speed : {0, 1, -1}) {
    SetGrid(kPingPong);
    StartAt("p");
    if (speed >= 0) {
      frm->cmbSpeed.SetItemIndex(speed);
      frm->btnStart.Click();
      ASSERT_TRUE(RunLoopUntil([&] { return !frm->tmrClock.Enabled(); }, 5000)) << speed;
    } else {
      for (int i = 0; i < 10 && frm->lblState.Color() != clLoopViolet; ++i) frm->btnStep.Click();
    }
    EXPECT_EQ(frm->shpRun.BrushColor(), clStopped) << speed;
    EXPECT_EQ(frm->lblState.Color(), clLoopViolet) << speed;
    EXPECT_EQ(Reason(), words) << speed;
    if (speed == 0) {
      // The fast run stops where the engine's check proves the loop.
      ASSERT_TRUE(Machine().Loop().has_value());
      EXPECT_EQ(Steps(), StepsCaption(Machine().Loop()->ProvenAt)) << speed;
    } else {
      // Timed and by hand, at the very step the configuration repeats: μ + λ = 2.
      EXPECT_EQ(Steps(), "Passi: 2") << speed;
    }
  }
  // The walk round the blank tape comes back after 99,999 steps, and says that the head went
  // round the circular tape, which an endless tape would not allow.
  SetGrid({{"A", "", "A", "", ">"}});
  StartAt("A");
  RunFast();
  EXPECT_EQ(Reason(),
            "Ciclo infinito: dal passo 0 la macchina ripete per sempre gli stessi 99.999 passi; la "
            "testina ha fatto il giro del nastro (99.999 celle)");
  // A step after the proof runs on as an ordinary step, still round the tape.
  frm->btnStep.Click();
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_EQ(Reason(), "Attenzione: la testina ha fatto il giro del nastro (99.999 celle)");
  // Back to where the head had not yet been everywhere: not said.
  GoTo("50000");
  EXPECT_EQ(Reason(), "");
}

TEST_F(RunHistoryTest, BackUndoesStepsDownToTheResetPoint) {
  SetGrid(kTwoSteps);
  StartAt("q0");
  std::vector<TShown> seen{Shown()};
  for (int i = 0; i < 2; ++i) {
    frm->btnStep.Click();
    seen.push_back(Shown());
  }
  frm->btnStep.Click();
  const TShown halted = Shown();
  ASSERT_EQ(halted.Label, clOrange);
  // Back from the halt: each press shows exactly what the steps showed, in reverse.
  for (int i = 1; i >= 0; --i) {
    Back();
    EXPECT_TRUE(Shown() == seen[i]) << "step " << i << ": " << Shown().State << ", "
                                    << Shown().Steps << ", head " << Shown().Head;
  }
  // Nothing before the reset point.
  Back();
  EXPECT_TRUE(Shown() == seen[0]);
  EXPECT_EQ(Machine().Steps(), 0);
  // Forward again to where it halted: it looks as the step reaching it showed it, and trying
  // a step there halts again.
  GoTo("2");
  EXPECT_TRUE(Shown() == seen[2]) << Shown().Reason;
  frm->btnStep.Click();
  EXPECT_TRUE(Shown() == halted) << Shown().Reason;
}

TEST_F(RunHistoryTest, BackAndGoToStepAfterAFastRun) {
  SetGrid(kZeros);
  SetStrip(std::vector<std::string>(25, "1"));
  StartAt("w");
  RunFast();
  ASSERT_EQ(Steps(), "Passi: 25");
  ASSERT_EQ(frm->lblState.Color(), clOrange);
  Back();
  EXPECT_EQ(Steps(), "Passi: 24");
  EXPECT_EQ(Machine().HeadPos(), 24);
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_EQ(Reason(), "");
  EXPECT_EQ(HighlightedRows(), std::vector<int>{0});

  GoTo("10");
  EXPECT_EQ(Steps(), "Passi: 10");
  EXPECT_EQ(Machine().HeadPos(), 10);
  EXPECT_EQ(Machine().WorkCell(9), "0");
  EXPECT_EQ(Machine().WorkCell(10), "1");
  EXPECT_EQ(frm->edtGoToStep.Text(), "10");
  // Beyond the last step reached: the last one, where the machine halted.
  GoTo("1.000");
  EXPECT_EQ(Steps(), "Passi: 25");
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_EQ(Reason(), "");
  EXPECT_EQ(frm->edtGoToStep.Text(), "25");
  frm->btnStep.Click();
  EXPECT_EQ(frm->lblState.Color(), clOrange);
  EXPECT_EQ(Reason(), "Nessuna regola per lo stato «w» con il simbolo «_»");
  // Not a number: nothing moves.
  GoTo("dieci");
  EXPECT_EQ(Steps(), "Passi: 25");
  GoTo("0");
  EXPECT_EQ(Steps(), "Passi: 0");
  EXPECT_EQ(Machine().HeadPos(), 0);
  EXPECT_EQ(WorkTape(2), (std::vector<std::string>{"1", "1"}));
}

TEST_F(RunHistoryTest, GoingBackDuringARunEndsIt) {
  SetGrid(kZeros);
  SetStrip(std::vector<std::string>(25, "1"));
  StartAt("w");
  frm->cmbSpeed.SetItemIndex(1);
  frm->btnStart.Click();
  ASSERT_TRUE(RunLoopUntil([&] { return Machine().Steps() >= 2; }, 3000));
  Back();
  const int64_t at = Machine().Steps();
  EXPECT_FALSE(frm->tmrClock.Enabled());
  EXPECT_EQ(frm->shpRun.BrushColor(), clStopped);
  RunLoopFor(450);
  EXPECT_EQ(Machine().Steps(), at);
}

TEST_F(RunHistoryTest, RunKeysWorkWhereverTheFocusIs) {
  SetGrid(kZeros);
  SetStrip(std::vector<std::string>(25, "1"));
  StartAt("w");
  // In a grid cell, then in a strip cell.
  Grid().SetFocus(2 * 5 + 1);
  Settle();
  Key(GDK_KEY_F10);
  Key(GDK_KEY_F10);
  EXPECT_EQ(Machine().Steps(), 2);
  Strip().SetFocus(3);
  Settle();
  Key(GDK_KEY_F10, GDK_SHIFT_MASK);
  EXPECT_EQ(Machine().Steps(), 1);
  EXPECT_EQ(Strip().FocusedCell(), 3);
  EXPECT_EQ(Grid().Text(2 * 5 + 1), "");  // no key reached the cells
  EXPECT_EQ(Strip().Text(3), "1");
  frm->cmbSpeed.SetItemIndex(3);
  Key(GDK_KEY_F5);
  EXPECT_TRUE(frm->tmrClock.Enabled());
  EXPECT_EQ(frm->shpRun.BrushColor(), clRunning);
  Key(GDK_KEY_F5, GDK_SHIFT_MASK);
  EXPECT_FALSE(frm->tmrClock.Enabled());
  EXPECT_EQ(frm->shpRun.BrushColor(), clStopped);
  // The hints name the keys.
  EXPECT_EQ(frm->btnStep.Hint(), "Avanza di un passo (F10)");
  EXPECT_EQ(frm->btnBack.Hint(), "Torna al passo precedente (Maiusc+F10)");
  EXPECT_EQ(frm->btnStart.Hint(), "Avvia l'esecuzione automatica (F5)");
  EXPECT_EQ(frm->btnStop.Hint(), "Ferma l'esecuzione automatica (Maiusc+F5)");
}

}  // namespace
}  // namespace nastro::ui
