// The window draws what the session says: after random clicks on the run, strip and row
// commands, every label, colour, mark and box shows the session's view of the configuration.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace nastro::ui {
namespace {

using test::RunLoopUntil;
using test::TRow;

// Ones become zeros up to the first blank, then it halts; a state "L" that only loops.
const std::vector<TRow> kProgram = {{"w", "1", "w", "0", ">"},
                                    {"w", "0", "L", "0", "-"},
                                    {"L", "0", "M", "0", "-"},
                                    {"M", "0", "L", "0", "-"}};

class ViewsTest : public test::RunWindowTest {
 protected:
  // Compares every label, colour, highlighted row, box, timer and cell text with what the session
  // reports, tagging each failure with the command that came before it; only the first six strip
  // cells and the first five grid rows are checked.
  void ExpectDrawnAsTheSessionSays(const std::string& after) {
    const TSession& s = Session();
    EXPECT_EQ(frm->lblState.Caption(), s.StateText()) << after;
    // Halted maps to orange and Looping to violet; every other tone shows light yellow.
    const TColor tone = s.Tone() == TLabelTone::Halted    ? clOrange
                        : s.Tone() == TLabelTone::Looping ? clLoopViolet
                                                          : clLightYellow;
    EXPECT_EQ(frm->lblState.Color(), tone) << after;
    EXPECT_EQ(frm->lblSteps.Caption(), s.StepsText()) << after;
    EXPECT_EQ(frm->lblReason.Caption(), s.ReasonText()) << after;
    // A negative MarkedRow means the session marks no row, so the grid must show no highlighted
    // row at all.
    const std::vector<int> marked =
        s.MarkedRow() < 0 ? std::vector<int>{} : std::vector<int>{s.MarkedRow()};
    EXPECT_EQ(HighlightedRows(), marked) << after;
    EXPECT_EQ(frm->edtGoToStep.Text(), s.GoToText()) << after;
    EXPECT_EQ(frm->cmbInitialState.Text(), s.InitialStateText()) << after;
    EXPECT_EQ(frm->tmrClock.Enabled(), s.Run().Clock()) << after;
    EXPECT_EQ(frm->shpRun.BrushColor(),
              s.Run().Indicator() == TIndicator::Running ? clRunning : clStopped)
        << after;
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Strip().Text(i), s.StripText(i)) << after;
    for (int32_t r = 0; r < 5; ++r)
      for (int c = 0; c < kProgramColumns; ++c)
        EXPECT_EQ(Grid().Text(r * kProgramColumns + c), s.ProgramText(r, c)) << after;
  }
};

TEST_F(ViewsTest, EveryViewShowsTheSessionAfterRandomCommands) {
  SetGrid(kProgram);
  SetStrip({"1", "1", "1"});
  StartAt("w");
  // The fixed seed makes the commands, cells and values drawn the same on every run, so a failure
  // repeats.
  std::mt19937 random(7);
  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"Passo", [&] { frm->btnStep.Click(); }},
      {"Indietro", [&] { frm->btnBack.Click(); }},
      {"Reset", [&] { frm->btnReset.Click(); }},
      {"Scrivi nastro",
       [&] {
         Strip().SetText(static_cast<int>(random() % 5), random() % 2 ? "1" : "0");
         frm->btnTrasferisci.Click();
       }},
      {"Vai al passo",
       [&] {
         frm->edtGoToStep.SetText(std::to_string(random() % 8));
         // 13 is the Return key code, given straight to the box's handler rather than sent through
         // the X server.
         int key = 13;
         frm->edtGoToStep.OnKeyDown(key, 0);
       }},
      {"Avvia 0",
       [&] {
         frm->cmbSpeed.SetItemIndex(0);
         frm->btnStart.Click();
         // If the run has not stopped within 3 s, the views are compared as they stand, with the
         // clock still running.
         RunLoopUntil([&] { return !frm->tmrClock.Enabled(); }, 3000);
       }},
      {"Ferma", [&] { frm->btnStop.Click(); }},
      {"Muovi giù",
       [&] {
         // CurrentRow is written through its reference, choosing one of the four program rows as
         // the one to move down.
         TfrmMainProbe::CurrentRow(*frm) = static_cast<int32_t>(random() % 4);
         frm->btnMoveDownProgram.Click();
       }},
      {"stato iniziale",
       [&] {
         frm->cmbInitialState.SetText(random() % 2 ? "w" : "L");
         // Calling OnSelect after setting the text stands for the user picking that state from the
         // box's list.
         frm->cmbInitialState.OnSelect();
       }},
  };
  ExpectDrawnAsTheSessionSays("start");
  for (int i = 0; i < 60; ++i) {
    const auto& [name, command] = commands[random() % commands.size()];
    command();
    ExpectDrawnAsTheSessionSays(std::to_string(i) + ": " + name);
    // Stops at the first failing command, since every later state builds on the one that already
    // failed.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace nastro::ui
