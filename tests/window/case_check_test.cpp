// "Verifica" in the main window through scripted dialogs: the case file asked for, the
// grid's program checked without blocking the window, a double click in the results
// putting that case on the strip and the tape so that "Passo" retraces it, a case file
// that cannot be read reported with nothing started, and closing the window stopping a
// check still running.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "tests/files/temp_dir.h"

namespace nastro::ui {
namespace {

using test::TRow;

// Binary increment, the head starting on the leftmost digit ("" is the blank in the grid).
const std::vector<TRow> kIncrement = {
    {"destra", "0", "destra", "0", ">"}, {"destra", "1", "destra", "1", ">"},
    {"destra", "", "riporto", "", "<"},  {"riporto", "1", "riporto", "0", "<"},
    {"riporto", "0", "fine", "1", "-"},  {"riporto", "", "fine", "1", "-"},
};

class CaseCheckTest : public test::RunWindowTest {
 protected:
  // Answers the open dialog with `path` and clicks "Verifica".
  void Verify(const std::string& path) {
    dialogs.FileAnswers.push_back(path);
    frm->btnCheck.Click();
  }
  TfrmCheck* Results() { return TfrmMainProbe::CheckWindow(*frm); }
  void WaitResults() {
    ASSERT_NE(Results(), nullptr);
    ASSERT_TRUE(test::RunLoopUntil([&] { return Results()->Finished(); }, 20000));
  }
  void DoubleClickRow(int row) {
    ASSERT_TRUE(test::WaitMapped(Results()->Window()));
    GdkRectangle area;
    ASSERT_TRUE(test::RunLoopUntil([&] { return Results()->lvCases.RowArea(row, area); }, 3000));
    test::DoubleClick(Results()->lvCases.BinWindow(), area.x + 40, area.y + area.height / 2);
  }

  nastro::test::TTempDir folder;
};

TEST_F(CaseCheckTest, ChecksTheGridsProgramOnTheCaseFile) {
  SetGrid(kIncrement);
  Verify(folder.Write("incremento.casi",
                      "1 0 1 1 => 1 1 0 0\n1 1 => 1 0 0 | fine\n_ => 1\n0 1 => 1 1 | riporto\n"));
  ASSERT_EQ(dialogs.OpenAsked.size(), 1u);
  EXPECT_EQ(dialogs.OpenAsked[0].FilterName, "Casi di prova");
  EXPECT_EQ(dialogs.OpenAsked[0].FilterPattern, "*.casi");
  EXPECT_EQ(dialogs.OpenAsked[0].InitialDir, ".");
  WaitResults();
  EXPECT_TRUE(Results()->Visible());
  EXPECT_EQ(Results()->lblCount.Caption(), "Superati 3 su 4");
  ASSERT_EQ(Results()->lvCases.RowCount(), 4);
  EXPECT_EQ(Results()->lvCases.Cell(3, 0), TfrmCheck::kFailedMark);
  EXPECT_EQ(Results()->lvCases.Cell(3, 4), "1 0 | fine");
  // The case with the blank input never walks right over a 0.
  EXPECT_EQ(Results()->lblUnused.Caption(), "Regole mai usate: nessuna");
  // The grid is read as a step reads it; a second check reuses the window.
  SetGrid({{"destra", "0", "destra", "0", ">"},
           {"destra", "1", "destra", "1", ">"},
           {"destra", "", "riporto", "", "<"},
           {"riporto", "1", "riporto", "0", "<"},
           {"riporto", "0", "fine", "1", "-"},
           {"riporto", "", "fine", "1", "-"},
           {"fine", "x", "fine", "x", "-"}});
  TfrmCheck* first = Results();
  Verify(folder.File("incremento.casi"));
  WaitResults();
  EXPECT_EQ(Results(), first);
  EXPECT_EQ(Results()->lblUnused.Caption(), "Regole mai usate: (fine,x,fine,x,-)");
  // A cancelled dialog changes nothing.
  dialogs.FileAnswers.push_back(std::nullopt);
  frm->btnCheck.Click();
  EXPECT_EQ(Results()->lvCases.RowCount(), 4);
}

TEST_F(CaseCheckTest, ADoubleClickPutsTheCaseOnTheTapeReadyToStep) {
  SetGrid(kIncrement);
  // Something else in the strip, on the tape and in the initial-state box before.
  SetStrip({"1", "1", "1", "1", "1", "1", "1"});
  StartAt("riporto");
  frm->btnStep.Click();
  Verify(folder.Write("c.casi", "1 0 1 1 => 1 1 0 0\n0 x 1 => 0 x 1 | fine\n"));
  WaitResults();
  ASSERT_EQ(Results()->lvCases.Cell(1, 0), TfrmCheck::kFailedMark);
  DoubleClickRow(1);
  // The strip holds the input from cell 0 and nothing after it, and so do both tapes.
  const std::vector<std::string> expected = {"0", "x", "1", "", "", "", "", ""};
  EXPECT_EQ(StripTexts(8), expected);
  EXPECT_EQ(InputTape(8), expected);
  EXPECT_EQ(WorkTape(8), expected);
  EXPECT_EQ(Machine().HeadPos(), 0);
  // The state every case started from: the first rule's, in the box and the label too.
  EXPECT_EQ(Machine().CurrentState(), "destra");
  EXPECT_EQ(Session().InitialState(), "destra");
  EXPECT_EQ(frm->cmbInitialState.Text(), "destra");
  EXPECT_EQ(frm->lblState.Caption(), "destra");
  // The case's new symbol joins the known ones.
  const std::vector<std::string>& symbols = Machine().Symbols();
  EXPECT_NE(std::find(symbols.begin(), symbols.end(), "x"), symbols.end());
  // "Passo" retraces the case: the first step moves right over the 0, the second finds no
  // rule for the x, where the check stopped.
  EXPECT_EQ(Results()->lvCases.Cell(1, 4), "0 x 1 | destra");
  EXPECT_EQ(Results()->lvCases.Cell(1, 5), "1");
  frm->btnStep.Click();
  frm->btnStep.Click();
  EXPECT_EQ(Machine().HeadPos(), 1);
  EXPECT_EQ(Machine().CurrentState(), "destra");
  EXPECT_EQ(Machine().FindRule(), -1);

  // The passing case, stepped to its end, ends where the check says.
  DoubleClickRow(0);
  EXPECT_EQ(StripTexts(5), (std::vector<std::string>{"1", "0", "1", "1", ""}));
  for (int i = 0; i < 8; ++i) frm->btnStep.Click();
  EXPECT_EQ(WorkTape(5), (std::vector<std::string>{"1", "1", "0", "0", ""}));
  EXPECT_EQ(Machine().CurrentState(), "fine");
  EXPECT_EQ(Results()->lvCases.Cell(0, 5), "8");
}

TEST_F(CaseCheckTest, ACaseFileThatCannotBeReadIsReportedAndNothingStarts) {
  SetGrid(kIncrement);
  const std::string bad = folder.Write("rotto.casi", "1 => 1 0\n1 1 -> 1 0 0\n");
  for (const std::string& path : {folder.File("manca.casi"), bad}) {
    dialogs.MessageAnswers.push_back(IDOK);
    Verify(path);
    ASSERT_EQ(dialogs.Messages.size(), 1u) << path;
    EXPECT_EQ(dialogs.Messages[0].Caption, "Errore");
    EXPECT_NE(dialogs.Messages[0].Text.find(path), std::string::npos) << dialogs.Messages[0].Text;
    dialogs.Messages.clear();
  }
  EXPECT_EQ(Results(), nullptr);
  // A check shown before stays as it was.
  Verify(folder.Write("buono.casi", "1 => 1 0\n"));
  WaitResults();
  dialogs.MessageAnswers.push_back(IDOK);
  Verify(bad);
  EXPECT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(Results()->lblCount.Caption(), "Superati 1 su 1");
  EXPECT_EQ(Results()->lvCases.RowCount(), 1);
}

TEST_F(CaseCheckTest, ClosingTheMainWindowStopsACheckStillRunning) {
  // Counts in binary: never a loop, so each case runs to the limit of 10^8 steps.
  SetGrid({{"i", "1", "i", "0", ">"},
           {"i", "0", "r", "1", "<"},
           {"i", "", "r", "1", "<"},
           {"r", "0", "r", "0", "<"},
           {"r", "1", "r", "1", "<"},
           {"r", "", "i", "", ">"}});
  Verify(folder.Write("conta.casi", "_ => ciclo\n1 => ciclo\n0 => ciclo\n1 1 => ciclo\n"));
  ASSERT_NE(Results(), nullptr);
  EXPECT_TRUE(Results()->Running());
  // The window keeps working meanwhile.
  frm->btnStep.Click();
  EXPECT_TRUE(test::RunLoopUntil([&] { return Results()->Visible(); }, 1000));
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(frm->Window()->window));
  event->any.send_event = TRUE;
  gtk_main_do_event(event);
  gdk_event_free(event);
  EXPECT_TRUE(TfrmMainProbe::Closing(*frm));
  EXPECT_FALSE(Results()->Running());
  EXPECT_FALSE(Results()->Finished());
  EXPECT_FALSE(Results()->Visible());
}

}  // namespace
}  // namespace nastro::ui
