// The results window of "Verifica" with real GTK widgets on a private X server: one row
// per case with its mark, the count, the rules no case used, a double click handing the
// case over, and a check that never ends given up when the window closes.
#include "ui/check/check_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit/application.h"
#include "ui_test_support.h"

namespace nastro::ui::test {
namespace {

// Binary increment, the head starting on the leftmost digit; the last rule is never
// reached by any case below.
const std::vector<TRule> kIncrement = {
    {"destra", "0", "destra", "0", ">"}, {"destra", "1", "destra", "1", ">"},
    {"destra", "", "riporto", "", "<"},  {"riporto", "1", "riporto", "0", "<"},
    {"riporto", "0", "fine", "1", "-"},  {"riporto", "", "fine", "1", "-"},
    {"fine", "x", "fine", "", ">"},
};
// Counts in binary for ever: no configuration repeats, no step limit.
const std::vector<TRule> kCounter = {{"i", "1", "i", "0", ">"}, {"i", "0", "r", "1", "<"},
                                     {"i", "", "r", "1", "<"},  {"r", "0", "r", "0", "<"},
                                     {"r", "1", "r", "1", "<"}, {"r", "", "i", "", ">"}};

class CheckWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { frm = std::make_unique<TfrmCheck>(); }
  void TearDown() override {
    frm.reset();
    RunLoopFor(10);
  }
  void Check(const std::vector<TRule>& rules, const std::string& text,
             const TCheckOptions& options = {}) {
    frm->Start("prova.casi", rules, ParseCasesText(text, "prova.casi"), options);
    frm->Show();
    ASSERT_TRUE(WaitMapped(frm->Window()));
    ASSERT_TRUE(RunLoopUntil([&] { return frm->Finished(); }, 20000));
  }
  std::vector<std::string> Row(int row) {
    std::vector<std::string> texts;
    for (int c = 0; c < frm->lvCases.ColumnCount(); ++c) texts.push_back(frm->lvCases.Cell(row, c));
    return texts;
  }

  std::unique_ptr<TfrmCheck> frm;
};

TEST_F(CheckWindowTest, OneRowPerCaseWithItsMarkTheCountAndTheRulesNeverUsed) {
  Check(kIncrement,
        "# incremento\n"
        "1 0 1 1 => 1 1 0 0\n"
        "1 1 => 1 0 0 | fine\n"
        "\n"
        "1 => 1 1\n"
        "0 1 => * | riporto\n");
  EXPECT_EQ(frm->Caption(), "Verifica \u2014 prova.casi");
  EXPECT_EQ(frm->lblCount.Caption(), "Superati 2 su 4");
  const std::vector<std::string> titles = {"Esito",  "Riga",     "Ingresso",
                                           "Atteso", "Ottenuto", "Passi"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(frm->lvCases.ColumnTitle(c), titles[c]);
  ASSERT_EQ(frm->lvCases.RowCount(), 4);
  const std::string ok = nastro::kPassedMark, bad = nastro::kFailedMark;
  EXPECT_EQ(Row(0),
            (std::vector<std::string>{ok, "2", "1 0 1 1", "1 1 0 0", "1 1 0 0 | fine", "8"}));
  EXPECT_EQ(Row(1),
            (std::vector<std::string>{ok, "3", "1 1", "1 0 0 | fine", "1 0 0 | fine", "6"}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{bad, "5", "1", "1 1", "1 0 | fine", "4"}));
  EXPECT_EQ(Row(3), (std::vector<std::string>{bad, "6", "0 1", "* | riporto", "1 0 | fine", "5"}));
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(frm->lvCases.CellColor(row, 0), row < 2 ? clCasePassed : clCaseFailed) << row;
    EXPECT_TRUE(frm->lvCases.CellBold(row, 0));
    EXPECT_EQ(frm->lvCases.CellColor(row, 4), 0x000000u);
  }
  EXPECT_EQ(frm->lblUnused.Caption(), "Regole mai usate: (fine,x,fine,_,>)");
  EXPECT_EQ(frm->StartState(), "destra");
}

TEST_F(CheckWindowTest, EveryCasePassedAndEveryRuleUsed) {
  // A loop is proven at once: the case expecting "ciclo" passes and says so.
  const std::vector<TRule> stay = {{"s", "0", "s", "0", "-"}, {"s", "1", "fine", "", ">"}};
  Check(stay, "1 => _ | fine\n0 => ciclo\n");
  EXPECT_EQ(frm->lblCount.Caption(), "Superati 2 su 2");
  EXPECT_EQ(frm->lvCases.Cell(1, 4), "ciclo (0 | s)");
  EXPECT_EQ(frm->lvCases.CellColor(1, 0), clCasePassed);
  EXPECT_EQ(frm->lblUnused.Caption(), "Regole mai usate: nessuna");
}

TEST_F(CheckWindowTest, ADoubleClickOnARowHandsItsCaseOver) {
  std::vector<int> chosen;
  frm->OnCaseChosen = [&](int caseIndex) { chosen.push_back(caseIndex); };
  Check(kIncrement, "1 => 1 0\n1 1 => 1 0 0\n0 => 0\n");
  for (int row : {2, 0}) {
    GdkRectangle area;
    ASSERT_TRUE(RunLoopUntil([&] { return frm->lvCases.RowArea(row, area); }, 3000));
    DoubleClick(frm->lvCases.BinWindow(), area.x + 40, area.y + area.height / 2);
  }
  EXPECT_EQ(chosen, (std::vector<int>{2, 0}));
  EXPECT_EQ(frm->lvCases.Selected(), 0);
  // Enter on the selected row chooses it as well.
  gboolean handled = FALSE;
  g_signal_emit_by_name(frm->lvCases.TreeView(), "select-cursor-row", TRUE, &handled);
  EXPECT_EQ(chosen, (std::vector<int>{2, 0, 0}));
}

TEST_F(CheckWindowTest, ClosingTheWindowGivesUpACheckThatNeverEnds) {
  TCheckOptions endless;
  endless.MaxSteps = 0;
  frm->Start("conta.casi", kCounter, ParseCasesText("_ => ciclo\n1 => ciclo\n", "c"), endless);
  frm->Show();
  ASSERT_TRUE(WaitMapped(frm->Window()));
  EXPECT_TRUE(frm->Running());
  EXPECT_EQ(frm->lblCount.Caption(), TfrmCheck::kRunningText);
  RunLoopFor(100);
  EXPECT_TRUE(frm->Running());
  frm->btnClose.Click();  // waits for the threads
  EXPECT_FALSE(frm->Running());
  EXPECT_FALSE(frm->Finished());
  EXPECT_FALSE(frm->Visible());
  EXPECT_EQ(frm->lblCount.Caption(), TfrmCheck::kStoppedText);
  EXPECT_EQ(frm->lvCases.RowCount(), 0);
  // A new check replaces one still running; destroying the window stops one too.
  frm->Start("conta.casi", kCounter, ParseCasesText("_ => ciclo\n", "c"), endless);
  frm->Start("prova.casi", kIncrement, ParseCasesText("1 => 1 0\n", "c"));
  ASSERT_TRUE(RunLoopUntil([&] { return frm->Finished(); }, 20000));
  EXPECT_EQ(frm->lblCount.Caption(), "Superati 1 su 1");
  frm->Start("conta.casi", kCounter, ParseCasesText("_ => ciclo\n", "c"), endless);
  frm.reset();
}

// A case of 12,000 cells: cut in the table, whole (up to a bound) in the tooltip; the
// columns fit the next, short check again.
TEST_F(CheckWindowTest, LongCasesAreCutAndColumnsFitEachCheck) {
  std::string ones;
  for (int i = 0; i < 12000; ++i) ones += "1 0 ";
  Check(kIncrement, ones + "=> 1\n1 => 1 0\n");
  const std::string input = frm->lvCases.Cell(0, 2);
  EXPECT_LE(g_utf8_strlen(input.c_str(), -1), static_cast<long>(TfrmCheck::kCellChars));
  EXPECT_NE(input.find("\u2026"), std::string::npos) << input;
  EXPECT_NE(input.find("(24.000 celle)"), std::string::npos) << input;
  EXPECT_EQ(frm->lvCases.Cell(1, 2), "1");
  const std::string tip = frm->CellTooltip(0, 2);
  EXPECT_GT(tip.size(), input.size());
  EXPECT_LE(g_utf8_strlen(tip.c_str(), -1), static_cast<long>(TfrmCheck::kTooltipChars));
  EXPECT_EQ(frm->CellTooltip(1, 4),
            "1 0 | fine\nmotivo: nessuna regola per lo stato fine e il "
            "simbolo 1");
  RunLoopFor(50);
  GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(frm->lvCases.TreeView()), 2);
  const int wide = gtk_tree_view_column_get_width(column);
  Check(kIncrement, "1 => 1 0\n");
  RunLoopFor(50);
  EXPECT_LT(gtk_tree_view_column_get_width(column), wide);
}

// Many results fill the table a slice at a time: the window answers meanwhile, and the
// count of rows only grows until every case has its row.
TEST_F(CheckWindowTest, ManyResultsFillInSlices) {
  std::string text;
  const int count = 3 * TfrmCheck::kRowsPerTick + 7;
  for (int i = 0; i < count; ++i) text += "1 => 1 0\n";
  frm->Start("molti.casi", kIncrement, ParseCasesText(text, "molti.casi"));
  frm->Show();
  ASSERT_TRUE(WaitMapped(frm->Window()));
  std::vector<int> seen;
  ASSERT_TRUE(RunLoopUntil(
      [&] {
        const int rows = frm->lvCases.RowCount();
        if (seen.empty() || seen.back() != rows) seen.push_back(rows);
        return frm->Finished();
      },
      60000));
  EXPECT_EQ(frm->lvCases.RowCount(), count);
  EXPECT_GE(seen.size(), 3u);  // at least one partial table seen
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(frm->lblCount.Caption(),
            "Superati " + std::to_string(count) + " su " + std::to_string(count));
}

// An empty program is said to be one, and nothing runs; "Interrompi" stops a check
// that never ends, its progress shown meanwhile.
TEST_F(CheckWindowTest, EmptyProgramAndStop) {
  frm->Start("prova.casi", {}, ParseCasesText("1 => 1\n", "c"));
  EXPECT_EQ(frm->lblCount.Caption(), "Il programma non ha regole.");
  EXPECT_FALSE(frm->Running());
  EXPECT_EQ(frm->lvCases.RowCount(), 0);
  TCheckOptions endless;
  endless.MaxSteps = 0;
  frm->Start("conta.casi", kCounter, ParseCasesText("1 => 1\n_ => ciclo\n", "c"), endless);
  frm->Show();
  ASSERT_TRUE(WaitMapped(frm->Window()));
  ASSERT_TRUE(
      RunLoopUntil([&] { return frm->lblProgress.Caption().ends_with(" casi su 2"); }, 5000));
  EXPECT_TRUE(gtk_widget_is_sensitive(frm->btnStop.Widget()));
  frm->btnStop.Click();
  EXPECT_FALSE(frm->Running());
  EXPECT_EQ(frm->lblCount.Caption(), TfrmCheck::kStoppedText);
  EXPECT_FALSE(gtk_widget_is_sensitive(frm->btnStop.Widget()));
  EXPECT_TRUE(frm->Visible());
}

}  // namespace
}  // namespace nastro::ui::test
