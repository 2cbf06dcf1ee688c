// Editing in the window as a user does it: focus moving into cells, keys, clicks on the
// commands and the wheel are real X events on the test's own display.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main_window_probe.h"
#include "ui/toolkit/application.h"
#include "ui_test_support.h"
#include "window_test.h"

namespace nastro::ui {
namespace {

using test::RunLoopFor;
using test::RunLoopUntil;
using P = TfrmMainProbe;
using TTexts = std::vector<std::string>;

TTexts Snapshot(const TItems& items) {
  return items == nullptr ? TTexts{} : *items;
}

class EditingTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ShowLaidOut();
    if (HasFatalFailure()) return;
    TakeFocus();
  }
  int Rows() { return P::ProgramRows(*frm); }
  const std::string& Cell(int row, int column) { return Grid().Text(row * 5 + column); }

  void Click(TButton& b) { PressMiddle(b.Widget(), 1); }
  // Column 0 of the first rows, to see rows move.
  TTexts FirstColumn(int rows) {
    TTexts texts;
    for (int r = 0; r < rows; ++r) texts.push_back(Cell(r, 0));
    return texts;
  }
};

TEST_F(EditingTest, StartsWithTenRowsAnd31CellsWhereTheLayoutPutsThem) {
  ASSERT_EQ(Rows(), 10);
  ASSERT_EQ(P::InputCellCount(*frm), 31);
  EXPECT_EQ(P::CurrentRow(*frm), 0);
  EXPECT_EQ(P::CurrentCell(*frm), 0);
  const int lefts[5] = {2, 132, 270, 400, 538};  // column width 128 at the design size
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 5; ++c) {
      GtkWidget* w = Grid().WidgetOf(r * 5 + c);
      ASSERT_NE(w, nullptr) << r << "," << c;
      EXPECT_EQ(w->allocation.x, lefts[c]);
      EXPECT_EQ(w->allocation.y, 2 + 34 * r);
      // The movement column gives up what the vertical scroll bar takes: no sideways scrolling.
      const int view = frm->sbProgram.Layout()->allocation.width;
      EXPECT_EQ(w->allocation.width, c < 4 ? 128 : view - lefts[4]);
      EXPECT_EQ(w->allocation.height, 32);
      EXPECT_EQ(Cell(r, c), "");
    }
  }
  for (int r = 0; r < 10; ++r)
    EXPECT_EQ(Snapshot(Grid().Items(r * 5 + 4)), (TTexts{">", "<", "-"}));
  EXPECT_FALSE(GTK_IS_COMBO_BOX_ENTRY(Grid().WidgetOf(4)));
  for (int i = 0; i < 10; ++i) {
    GtkWidget* w = Strip().WidgetOf(i);
    ASSERT_NE(w, nullptr) << i;
    EXPECT_EQ(w->allocation.x, i * 78 + 2);
    EXPECT_EQ(w->allocation.width, 76);
  }
}

struct TGrowthCase {
  bool Strip;
  int Cell, Count;
};

class GrowthTest : public EditingTest, public ::testing::WithParamInterface<TGrowthCase> {};

TEST_P(GrowthTest, EnteringOneOfTheLastTwoGrows) {
  const TGrowthCase& c = GetParam();
  if (c.Strip) {
    Strip().SetFocus(c.Cell);
    Settle();
    EXPECT_EQ(P::CurrentCell(*frm), c.Cell);
    EXPECT_EQ(P::InputCellCount(*frm), c.Count);
  } else {
    Grid().SetFocus(c.Cell * 5 + 1);
    Settle();
    EXPECT_EQ(P::CurrentRow(*frm), c.Cell);
    EXPECT_EQ(Rows(), c.Count);
  }
}

INSTANTIATE_TEST_SUITE_P(Editing, GrowthTest,
                         ::testing::Values(TGrowthCase{false, 7, 10}, TGrowthCase{false, 8, 18},
                                           TGrowthCase{false, 9, 19}, TGrowthCase{true, 28, 31},
                                           TGrowthCase{true, 29, 39}, TGrowthCase{true, 30, 40}));

struct TRowCommandCase {
  const char* Name;
  int Row;  // the current row when the command starts
  TButton TfrmMain::*Button;
  TTexts Column0;  // of rows 0 to 5 afterwards; the grid held a, b, c, d, e, f
  int Rows, CurrentRow, Focused;
};

class RowCommandTest : public EditingTest, public ::testing::WithParamInterface<TRowCommandCase> {};

TEST_P(RowCommandTest, MovesTextsAndGivesTheFocusBack) {
  const TRowCommandCase& c = GetParam();
  const TTexts start = {"a", "b", "c", "d", "e", "f"};
  for (int r = 0; r < 6; ++r) {
    Grid().SetText(r * 5 + 0, start[r]);
    Grid().SetText(r * 5 + 4, ">");
  }
  Grid().SetText(9 * 5, "j");
  P::CurrentRow(*frm) = c.Row;
  Click((*frm).*c.Button);
  EXPECT_EQ(FirstColumn(6), c.Column0);
  EXPECT_EQ(Rows(), c.Rows);
  EXPECT_EQ(P::CurrentRow(*frm), c.CurrentRow);
  EXPECT_EQ(Grid().FocusedCell(), c.Focused * 5);
}

const TRowCommandCase kRowCommands[] = {
    // Inserting at row 0 pushes everything down; one row more.
    {"InsertTop", 0, &TfrmMain::btnInsertProgram, {"", "a", "b", "c", "d", "e"}, 11, 0, 0},
    {"InsertMiddle", 2, &TfrmMain::btnInsertProgram, {"a", "b", "", "c", "d", "e"}, 11, 2, 2},
    // Appending on ten rows: eleven, and the focus on row 10 grows to twenty.
    {"Append", 3, &TfrmMain::btnAppendProgram, {"a", "b", "c", "d", "e", "f"}, 20, 10, 10},
    {"MoveUpTop", 0, &TfrmMain::btnMoveUpProgram, {"a", "b", "c", "d", "e", "f"}, 10, 0, 0},
    {"MoveUp", 3, &TfrmMain::btnMoveUpProgram, {"a", "b", "d", "c", "e", "f"}, 10, 2, 2},
    {"MoveDown", 3, &TfrmMain::btnMoveDownProgram, {"a", "b", "c", "e", "d", "f"}, 10, 4, 4},
    {"Delete", 1, &TfrmMain::btnDeleteProgram, {"a", "c", "d", "e", "f", ""}, 10, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Editing, RowCommandTest, ::testing::ValuesIn(kRowCommands),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditingTest, RowCommandsOnTheLastRow) {
  Grid().SetText(9 * 5, "j");
  // "Muovi giù" on the last row only gives the focus back; it grows the grid as any focus there.
  P::CurrentRow(*frm) = 9;
  Click(frm->btnMoveDownProgram);
  EXPECT_EQ(Cell(9, 0), "j");
  EXPECT_EQ(Grid().FocusedCell(), 45);
  EXPECT_EQ(Rows(), 19);
  // "Cancella" on the last row empties it.
  Grid().SetText(18 * 5, "s");
  P::CurrentRow(*frm) = 18;
  Click(frm->btnDeleteProgram);
  EXPECT_EQ(Cell(18, 0), "");
  EXPECT_EQ(Cell(9, 0), "j");
  // "Inserisci" on the last row: its text moves into the new row.
  Grid().SetText(18 * 5, "s");
  Click(frm->btnInsertProgram);
  EXPECT_EQ(Cell(18, 0), "");
  EXPECT_EQ(Cell(19, 0), "s");
}

TEST_F(EditingTest, LeavingACellForACommandCleansItFirst) {
  TypeInto(Grid(), 2 * 5 + 0, "q 1");
  Click(frm->btnMoveUpProgram);
  EXPECT_EQ(Cell(1, 0), "qX1");
  EXPECT_EQ(P::CurrentRow(*frm), 1);
}

TEST_F(EditingTest, ReadProgramGridTakesCompleteRowsTrimmed) {
  const TTexts rows[] = {
      {"q0", "", "q1", "1", ">"},      // blank read: still a rule
      {"q1", "0", "q2", "1", ""},      // no movement: skipped
      {"", "0", "q2", "1", "<"},       // no state: skipped
      {" q2 ", "1 ", "q3", " ", "-"},  // trimmed
      {"q3", "1", "", "1", "-"},       // no next state: skipped
  };
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) Grid().SetText(r * 5 + c, rows[r][c]);
  const std::vector<TRule> expected = {{"q0", "", "q1", "1", ">"}, {"q2", "1", "q3", "", "-"}};
  EXPECT_EQ(Session().ProgramRules(), expected);
  EXPECT_EQ(Cell(3, 0), " q2 ");  // the grid stays as it was
}

struct TWheelCase {
  const char* Name;
  guint Button;  // 4 away from the user, 5 towards
  int Moved;     // how far the view travels
};

class WheelTest : public EditingTest, public ::testing::WithParamInterface<TWheelCase> {};

TEST_P(WheelTest, EveryNotchScrollsTenPixelsAndNoCellChanges) {
  const TWheelCase& c = GetParam();
  Grid().SetFocus(9 * 5 + 4);  // 19 rows: something to scroll
  Grid().SetText(2 * 5 + 4, ">");
  Grid().SetText(2 * 5 + 1, "x");
  Grid().ScrollBy(0, 1000);
  Grid().ScrollBy(0, -30);
  Settle();
  const int top = Grid().View().Top;
  ASSERT_EQ(top, 30);
  ASSERT_NE(Grid().WidgetOf(2 * 5 + 4), nullptr);
  PressMiddle(Grid().WidgetOf(2 * 5 + 4), c.Button);
  EXPECT_EQ(Grid().View().Top, top + c.Moved);
  ASSERT_NE(Grid().WidgetOf(2 * 5 + 1), nullptr);
  PressMiddle(Grid().WidgetOf(2 * 5 + 1), c.Button);
  EXPECT_EQ(Grid().View().Top, top + 2 * c.Moved);
  EXPECT_EQ(Cell(2, 4), ">");
  EXPECT_EQ(Cell(2, 1), "x");
}

INSTANTIATE_TEST_SUITE_P(Editing, WheelTest,
                         ::testing::Values(TWheelCase{"Away", 4, -10},
                                           TWheelCase{"Towards", 5, 10}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditingTest, InsertAndDeleteInTheStrip) {
  for (int i = 0; i < 3; ++i) Strip().SetText(i, std::string(1, char('a' + i)));
  // Before any cell was entered, "Inserisci" acts on cell 0.
  Click(frm->btnInsertSymbol);
  EXPECT_EQ(P::InputCellCount(*frm), 32);
  EXPECT_EQ((TTexts{Strip().Text(0), Strip().Text(1), Strip().Text(3)}), (TTexts{"", "a", "c"}));
  EXPECT_EQ(Strip().FocusedCell(), 0);
  Click(frm->btnDeleteSymbol);
  EXPECT_EQ((TTexts{Strip().Text(0), Strip().Text(1), Strip().Text(2)}), (TTexts{"a", "b", "c"}));
  Click(frm->btnDeleteSymbol);
  EXPECT_EQ((TTexts{Strip().Text(0), Strip().Text(1), Strip().Text(2)}), (TTexts{"b", "c", ""}));
  // On the last cell: delete only blanks it; insert moves its text into a new cell.
  const int last = P::InputCellCount(*frm) - 1;
  Strip().SetText(last, "z");
  P::CurrentCell(*frm) = last;
  Click(frm->btnDeleteSymbol);
  EXPECT_EQ(Strip().Text(last), "");
  Strip().SetText(last, "z");
  Click(frm->btnInsertSymbol);
  EXPECT_EQ(Strip().Text(last), "");
  EXPECT_EQ(Strip().Text(last + 1), "z");
  EXPECT_EQ(P::InputCellCount(*frm), last + 11);  // the focus on one of the last two grew it
  // Neither touches the tape.
  EXPECT_EQ(P::Machine(*frm).InputCell(0), "");
}

TEST_F(EditingTest, AFullStripNeverPushesASymbolOffItsEnd) {
  P::Refresh(*frm, Session().EnsureStripCells(TapeLength));
  Strip().SetText(TapeLength - 1, "z");
  ASSERT_EQ(P::InputCellCount(*frm), TapeLength);
  P::CurrentCell(*frm) = 5;
  Click(frm->btnInsertSymbol);
  EXPECT_EQ(Strip().Text(TapeLength - 1), "z");
  EXPECT_EQ(P::InputCellCount(*frm), TapeLength);
  // With the last cell blank the shift loses nothing.
  Strip().SetText(TapeLength - 1, "");
  Strip().SetText(5, "y");
  Click(frm->btnInsertSymbol);
  EXPECT_EQ(Strip().Text(5), "");
  EXPECT_EQ(Strip().Text(6), "y");
  EXPECT_EQ(P::InputCellCount(*frm), TapeLength);
}

TEST_F(EditingTest, ScriviNastroWritesTheStripOntoBothTapes) {
  Strip().SetText(0, "a");
  Strip().SetText(2, "b");
  P::Machine(*frm).SetHeadPos(7);
  Click(frm->btnTrasferisci);
  const TMachine& m = P::Machine(*frm);
  EXPECT_EQ((TTexts{m.InputCell(0), m.InputCell(1), m.InputCell(2)}), (TTexts{"a", "", "b"}));
  EXPECT_EQ((TTexts{m.WorkCell(0), m.WorkCell(1), m.WorkCell(2)}), (TTexts{"a", "", "b"}));
  EXPECT_EQ(m.HeadPos(), 0);
}

struct TCleanCase {
  const char* Typed;
  const char* Kept;
  const char* KeptAsSymbol = nullptr;  // when a symbol cell keeps something else
};

class CleaningTest : public EditingTest,
                     public ::testing::WithParamInterface<std::tuple<TCleanCase, bool>> {};

// Every state or symbol cell is cleaned when left and when Enter is pressed in it.
TEST_P(CleaningTest, ACellKeepsAWordOrOneSign) {
  const auto& [c, enter] = GetParam();
  struct TTarget {
    TCellSurface& Surface;
    int Cell;
    bool State;
  };
  for (const TTarget& t :
       {TTarget{Grid(), 5 + 0, true}, TTarget{Grid(), 5 + 3, false}, TTarget{Strip(), 4, false}}) {
    TypeInto(t.Surface, t.Cell, c.Typed);
    Key(enter ? GDK_KEY_Return : GDK_KEY_Tab);
    const char* kept = !t.State && c.KeptAsSymbol != nullptr ? c.KeptAsSymbol : c.Kept;
    EXPECT_EQ(t.Surface.Text(t.Cell), kept) << c.Typed << " in cell " << t.Cell;
    const TTexts& known = t.State ? P::Machine(*frm).States() : P::Machine(*frm).Symbols();
    TTexts expected = {""};
    if (*kept != '\0') expected.push_back(kept);
    EXPECT_EQ(known, expected);
    if (enter) {
      EXPECT_EQ(t.Surface.FocusedCell(), t.Cell);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Editing, CleaningTest,
    ::testing::Combine(::testing::Values(TCleanCase{"q1", "q1"}, TCleanCase{"q 1", "qX1"},
                                         TCleanCase{"a-b", "aXb"}, TCleanCase{"->", "-"},
                                         TCleanCase{"<<", "<"}, TCleanCase{"(x", ""},
                                         TCleanCase{"_", "_", ""}, TCleanCase{"città", "cittXX"},
                                         TCleanCase{"è", ""}, TCleanCase{"  q1 ", "q1"}),
                       ::testing::Bool()));

TEST_F(EditingTest, EveryDropDownOffersTheKnownListAfterARefresh) {
  TypeInto(Grid(), 0, "q 1");
  Key(GDK_KEY_Tab);  // on to the read symbol of row 0
  TypeInto(Grid(), 1, "1");
  Key(GDK_KEY_Return);
  const TTexts states = {"", "qX1"}, symbols = {"", "1"};
  for (int r = 0; r < Rows(); ++r) {
    EXPECT_EQ(Snapshot(Grid().Items(r * 5 + 0)), states) << r;
    EXPECT_EQ(Snapshot(Grid().Items(r * 5 + 2)), states) << r;
    EXPECT_EQ(Snapshot(Grid().Items(r * 5 + 3)), symbols) << r;
    EXPECT_EQ(Snapshot(Grid().Items(r * 5 + 4)), (TTexts{">", "<", "-"})) << r;
  }
  for (int i = 0; i < P::InputCellCount(*frm); ++i) EXPECT_EQ(Snapshot(Strip().Items(i)), symbols);
  ASSERT_EQ(frm->cmbInitialState.ItemCount(), 2);
  EXPECT_EQ(frm->cmbInitialState.Item(1), "qX1");
  // Cells made after the refresh: grid cells offer nothing yet, strip cells the known symbols.
  Grid().SetFocus(9 * 5 + 4);  // a movement cell: leaving it refreshes nothing
  Strip().SetFocus(30);
  Settle();
  EXPECT_EQ(Snapshot(Grid().Items(15 * 5)), TTexts{});
  EXPECT_EQ(Snapshot(Strip().Items(35)), symbols);
}

// Cleaned as a grid state cell is: "q 1" in the box and in the grid is one state, qX1.
TEST_F(EditingTest, TheInitialStateBoxSetsTheStateCleanedAsAStateCell) {
  frm->lblState.SetColor(clOrange);
  frm->cmbInitialState.SetFocus();
  Settle();
  gtk_entry_set_text(GTK_ENTRY(frm->cmbInitialState.Entry()), " q 1");
  Key(GDK_KEY_Return);
  const TMachine& m = P::Machine(*frm);
  EXPECT_EQ(frm->cmbInitialState.Text(), "qX1");
  EXPECT_EQ(P::Session(*frm).InitialState(), "qX1");
  EXPECT_EQ(m.CurrentState(), "qX1");
  EXPECT_EQ(frm->lblState.Caption(), "qX1");
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  // The caret stays at the end of the cleaned text.
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(frm->cmbInitialState.Entry())), 3);
  EXPECT_EQ(m.States(), TTexts{""});  // joins the list at the next refresh
  TypeInto(Grid(), 0, "q 1");
  Key(GDK_KEY_Tab);
  EXPECT_EQ(m.States(), (TTexts{"", "qX1"}));
}

class ClearAllTest : public EditingTest, public ::testing::WithParamInterface<int> {};

TEST_P(ClearAllTest, PulisciAsksAndOnYesEmptiesEverything) {
  const bool yes = GetParam() == IDYES;
  TMachine& m = P::Machine(*frm);
  TypeInto(Grid(), 0, "a");
  TypeInto(Grid(), 1, "0");
  TypeInto(Grid(), 2, "b");
  TypeInto(Grid(), 3, "1");
  Grid().SetText(4, ">");
  TypeInto(Strip(), 2, "1");
  Click(frm->btnTrasferisci);
  frm->cmbInitialState.SetText("a");
  P::Refresh(*frm, Session().SetInitialState("a"));
  m.SetCurrentState("b");
  const int rows = Rows(), cells = P::InputCellCount(*frm);
  dialogs.MessageAnswers = {GetParam()};
  Click(frm->btnAzzeraProgram);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text,
            "Vuoi cancellare il programma e i dati?\r\nSe non li hai salvati andranno persi!");
  EXPECT_EQ(dialogs.Messages[0].Caption, "Pulizia");
  EXPECT_EQ(dialogs.Messages[0].Flags, 276);
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(P::InputCellCount(*frm), cells);
  if (!yes) {
    EXPECT_EQ(Cell(0, 0), "a");
    EXPECT_EQ(Strip().Text(2), "1");
    EXPECT_EQ(m.Rules().size(), 1u);
    EXPECT_EQ(m.WorkCell(2), "1");
    EXPECT_EQ(m.CurrentState(), "b");
    return;
  }
  for (int c = 0; c < 5; ++c) EXPECT_EQ(Cell(0, c), "") << c;
  EXPECT_EQ(Strip().Text(2), "");
  EXPECT_TRUE(m.Rules().empty());
  EXPECT_EQ(m.InputCell(2), "");
  EXPECT_EQ(m.WorkCell(2), "");
  EXPECT_EQ(m.CurrentState(), "");
  EXPECT_EQ(P::Session(*frm).InitialState(), "a");
  EXPECT_EQ(frm->lblState.Caption(), "");
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_EQ(frm->cmbInitialState.Text(), "");
  // The symbols the grid showed stay known; the states do not.
  EXPECT_EQ(m.Symbols(), (TTexts{"", "0", "1"}));
  EXPECT_EQ(m.States(), TTexts{""});
  EXPECT_EQ(Snapshot(Grid().Items(1)), (TTexts{"", "0", "1"}));
  EXPECT_EQ(Snapshot(Grid().Items(0)), TTexts{""});
  EXPECT_EQ(frm->cmbInitialState.ItemCount(), 1);
}

// The movement cell is a list: typing one of its signs picks it, with the keys a keyboard
// needs for it (Shift where the sign is a shifted key).
TEST_F(EditingTest, TypingAMovementSignPicksIt) {
  Grid().SetFocus(4);
  Settle();
  for (const guint keyval : {GDK_KEY_greater, GDK_KEY_less, GDK_KEY_minus, GDK_KEY_greater}) {
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &n));
    const GdkModifierType mods = keys[0].level == 1 ? GDK_SHIFT_MASK : GdkModifierType(0);
    g_free(keys);
    Key(keyval, mods);
    const std::string sign(1, static_cast<char>(gdk_keyval_to_unicode(keyval)));
    EXPECT_EQ(Cell(0, 4), sign);
  }
  // Anything else leaves the cell as it is.
  Key(GDK_KEY_x);
  EXPECT_EQ(Cell(0, 4), ">");
}

INSTANTIATE_TEST_SUITE_P(Editing, ClearAllTest, ::testing::Values(IDYES, IDNO),
                         [](const auto& info) { return info.param == IDYES ? "Yes" : "No"; });

}  // namespace
}  // namespace nastro::ui
