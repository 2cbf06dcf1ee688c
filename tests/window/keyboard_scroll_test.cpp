// What a user of any GTK program expects of the window, and where it differs from its first
// design so as never to mislead: the keyboard (Tab in the grid, Ctrl+Tab between groups), the
// scroll bars and the wheel, the cells' looks, the blank typed as "_", the initial-state box
// cleaned, many states and huge names. Real X events on the test's own display.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/program.h"
#include "main_window_probe.h"
#include "tests/files/temp_dir.h"
#include "ui/toolkit/application.h"
#include "ui_test_support.h"
#include "window_test.h"

namespace nastro::ui {
namespace {

using test::RunLoopFor;
using test::RunLoopUntil;
using P = TfrmMainProbe;

class KeyboardTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ShowLaidOut();
    if (HasFatalFailure()) return;
    TakeFocus();
  }
  GtkWidget* Focus() { return gtk_window_get_focus(GTK_WINDOW(frm->Window())); }
  bool FocusIn(const TControl& c) {
    GtkWidget* f = Focus();
    return f != nullptr && (f == c.Widget() || gtk_widget_is_ancestor(f, c.Widget()));
  }
  GtkWidget* VBar(TScrollBox& box) {
    return gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(box.ScrolledWindow()));
  }
  GtkWidget* HBar(TScrollBox& box) {
    return gtk_scrolled_window_get_hscrollbar(GTK_SCROLLED_WINDOW(box.ScrolledWindow()));
  }
};

// ---- the blank typed as "_"

TEST_F(KeyboardTest, AnUnderscoreTypedAsASymbolIsTheBlankAndSurvivesASaveAndALoad) {
  // q0 reading the blank writes 1 and moves right to q1: on a blank tape it runs one step.
  const char* typed[] = {"q0", "_", "q1", "1"};
  for (int c = 0; c < 4; ++c) {
    TypeInto(Grid(), c, typed[c]);
    Key(GDK_KEY_Return);
  }
  Grid().SetText(4, ">");
  TypeInto(Strip(), 3, "_");
  Key(GDK_KEY_Tab);
  EXPECT_EQ(Grid().Text(1), "");
  EXPECT_EQ(Strip().Text(3), "");
  EXPECT_EQ(Machine().Symbols(), (std::vector<std::string>{"", "1"}));

  nastro::test::TTempDir folder;
  const std::string path = folder.File("blank.mdt");
  Session().ProgramRules();
  const std::vector<TRule> typedRules = Machine().Rules();
  dialogs.FileAnswers = {path, path};
  frm->btnSaveProgram.Click();
  frm->btnLoadProgram.Click();
  EXPECT_EQ(Machine().Rules(), typedRules);
  EXPECT_EQ(Grid().Text(1), "");
  // Both run the same: the rule applies to the blank under the head.
  TMachine m;
  ApplyProgram(m, typedRules);
  m.SetCurrentState("q0");
  ASSERT_NE(m.FindRule(), -1);
}

// ---- keyboard

TEST_F(KeyboardTest, TabNeverLeavesTheGridAndATypedLetterLandsInACell) {
  Grid().SetFocus(0);
  Settle();
  for (int i = 0; i < 300; ++i) Key(GDK_KEY_Tab);
  const int cell = Grid().FocusedCell();
  ASSERT_GE(cell, 0);
  EXPECT_TRUE(FocusIn(frm->sbProgram));
  EXPECT_EQ(cell, 300);  // one cell per press, rows grown on the way
  Key(GDK_KEY_a);
  EXPECT_EQ(Grid().Text(cell), "a");
}

TEST_F(KeyboardTest, CtrlTabMovesBetweenTheGroupsBothWays) {
  gtk_widget_grab_focus(frm->btnStep.Widget());
  Settle();
  ASSERT_TRUE(FocusIn(frm->btnStep));
  // Forward from a run button: the commands, the grid, the row buttons, the initial-state box,
  // the strip buttons, the strip and round to the run buttons.
  const TControl* forward[] = {&frm->btnHelp,         &frm->sbProgram,    &frm->btnInsertProgram,
                               &frm->cmbInitialState, &frm->btnLoadInput, &frm->sbInput,
                               &frm->btnReset};
  for (const TControl* c : forward) {
    Key(GDK_KEY_Tab, GDK_CONTROL_MASK);
    EXPECT_TRUE(FocusIn(*c)) << "forward to " << G_OBJECT_TYPE_NAME(c->Widget());
  }
  // Back from the run buttons, with Ctrl+Shift+Tab.
  const TControl* backward[] = {&frm->sbInput,          &frm->btnLoadInput, &frm->cmbInitialState,
                                &frm->btnInsertProgram, &frm->sbProgram,    &frm->btnHelp,
                                &frm->btnReset};
  for (const TControl* c : backward) {
    Key(GDK_KEY_ISO_Left_Tab, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
    EXPECT_TRUE(FocusIn(*c)) << "back to " << G_OBJECT_TYPE_NAME(c->Widget());
  }
}

// Tab from "Ferma" reaches "Indietro", then the speed and "Vai al passo"; Ctrl+Tab from "Vai al
// passo" goes on to the next group as from any run button.
TEST_F(KeyboardTest, TabAndCtrlTabReachIndietroAndVaiAlPasso) {
  gtk_widget_grab_focus(frm->btnStop.Widget());
  Settle();
  Key(GDK_KEY_Tab);
  EXPECT_TRUE(FocusIn(frm->btnBack));
  Key(GDK_KEY_Tab);
  EXPECT_TRUE(FocusIn(frm->cmbSpeed));
  Key(GDK_KEY_Tab);
  EXPECT_TRUE(FocusIn(frm->edtGoToStep));
  Key(GDK_KEY_Tab, GDK_CONTROL_MASK);
  EXPECT_TRUE(FocusIn(frm->btnHelp));
}

TEST_F(KeyboardTest, CtrlTabEntersTheGridAtTheCurrentRowAndLeavesItCleaned) {
  TypeInto(Grid(), 3 * 5 + 1, "q 1");
  Key(GDK_KEY_Tab, GDK_CONTROL_MASK);
  EXPECT_TRUE(FocusIn(frm->btnInsertProgram));
  EXPECT_EQ(Grid().Text(3 * 5 + 1), "qX1");  // left like any cell
  Key(GDK_KEY_ISO_Left_Tab, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  EXPECT_EQ(Grid().FocusedCell(), 3 * 5);
}

TEST_F(KeyboardTest, TheInitialStateBoxIsOneTabStop) {
  gtk_widget_grab_focus(frm->btnDeleteProgram.Widget());
  Settle();
  Key(GDK_KEY_Tab);
  EXPECT_EQ(Focus(), frm->cmbInitialState.Entry());
  Key(GDK_KEY_Tab);
  EXPECT_FALSE(FocusIn(frm->cmbInitialState));
}

TEST_F(KeyboardTest, AfterEnterTheCaretStaysAtTheEndOfTheCleanedText) {
  struct TCase {
    bool Strip;
    int Cell;
    const char* Typed;
    const char* Kept;
  };
  const TCase cases[] = {
      {false, 0, "q 12", "qX12"}, {false, 1, "ab-c", "abXc"}, {true, 2, "x y", "xXy"}};
  for (const TCase& c : cases) {
    TCellSurface& s = c.Strip ? Strip() : Grid();
    TypeInto(s, c.Cell, c.Typed);
    Key(GDK_KEY_Return);
    ASSERT_EQ(s.Text(c.Cell), c.Kept);
    GtkWidget* entry = gtk_bin_get_child(GTK_BIN(s.WidgetOf(c.Cell)));
    EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(entry)),
              static_cast<int>(std::string(c.Kept).size()))
        << c.Typed;
  }
}

// ---- scrolling

TEST_F(KeyboardTest, AScrollBarArrowMovesOneRowOfTheGridOrOneCellOfTheStrip) {
  Grid().SetFocus(9 * 5);  // 19 rows: something to scroll
  Grid().SetFocus(0);
  Settle();
  GtkWidget* vbar = VBar(frm->sbProgram);
  ASSERT_TRUE(gtk_widget_get_visible(vbar));
  const int top = Grid().View().Top;
  // The lower arrow sits at the bar's bottom end.
  Press(vbar, vbar->allocation.width / 2, vbar->allocation.height - 4, 1);
  EXPECT_EQ(Grid().View().Top, top + 34);
  Press(vbar, vbar->allocation.width / 2, vbar->allocation.height - 4, 1);
  EXPECT_EQ(Grid().View().Top, top + 68);

  GtkWidget* hbar = HBar(frm->sbInput);
  ASSERT_TRUE(gtk_widget_get_visible(hbar));
  Press(hbar, hbar->allocation.width - 4, hbar->allocation.height / 2, 1);
  EXPECT_EQ(Strip().View().Left, P::InputCellWidth(*frm) + 2);
}

TEST_F(KeyboardTest, TheWheelOverTheStripScrollsItSidewaysAndChangesNoCell) {
  Strip().SetText(1, "1");
  Machine().AddSymbol("1");
  P::Refresh(*frm, {.Lists = true});
  Settle();
  ASSERT_NE(Strip().WidgetOf(1), nullptr);
  PressMiddle(Strip().WidgetOf(1), 5);  // towards the user: on to later cells
  EXPECT_EQ(Strip().View().Left, 10);
  EXPECT_EQ(Strip().Text(1), "1");
  ASSERT_NE(Strip().WidgetOf(2), nullptr);
  PressMiddle(Strip().WidgetOf(2), 5);
  EXPECT_EQ(Strip().View().Left, 20);
  EXPECT_EQ(Strip().Text(2), "");
  PressMiddle(HBar(frm->sbInput), 4);  // over its scroll bar: the same 10 pixels back
  EXPECT_EQ(Strip().View().Left, 10);
}

TEST_F(KeyboardTest, TheWheelOverTheGridsScrollBarScrollsTenPixels) {
  Grid().SetFocus(9 * 5);
  Grid().SetFocus(0);
  Settle();
  const int top = Grid().View().Top;
  PressMiddle(VBar(frm->sbProgram), 5);
  EXPECT_EQ(Grid().View().Top, top + 10);
  PressMiddle(VBar(frm->sbProgram), 5);
  EXPECT_EQ(Grid().View().Top, top + 20);
  PressMiddle(VBar(frm->sbProgram), 4);
  EXPECT_EQ(Grid().View().Top, top + 10);
}

TEST_F(KeyboardTest, TheGridNeverScrollsSidewaysAndMovementCellsStayUnderTheirHeader) {
  GtkWidget* hbar = HBar(frm->sbProgram);
  EXPECT_FALSE(hbar != nullptr && gtk_widget_get_visible(hbar));
  for (int row : {0, 5}) {
    Grid().SetFocus(row * 5 + 4);
    Settle();
    EXPECT_EQ(Grid().View().Left, 0);
    GtkWidget* w = Grid().WidgetOf(row * 5 + 4);
    ASSERT_NE(w, nullptr);
    // The cell stands under "Movimento" and ends inside the view.
    EXPECT_EQ(w->allocation.x + frm->sbProgram.Left() + 3, frm->lblGridP5.Left());
    EXPECT_LE(w->allocation.x + w->allocation.width, frm->sbProgram.Layout()->allocation.width);
  }
}

// ---- looks

TEST_F(KeyboardTest, MovementCellsAreWhiteFromTheStart) {
  ASSERT_NE(Grid().WidgetOf(4), nullptr);
  for (int r : {0, 9}) {
    EXPECT_EQ(Grid().Colors(r * 5 + 4),
              (std::pair<int64_t, int64_t>{clCellNormalBack, clCellNormalText}));
  }
  GtkWidget* w = Grid().WidgetOf(4);
  const int x = w->allocation.x + frm->sbProgram.Left() + 8;
  const int y = w->allocation.y + frm->sbProgram.Top() + w->allocation.height / 2;
  EXPECT_EQ(test::ScreenPixel(frm->Window(), x, y), clCellNormalBack);
}

// ---- many states, huge names

TEST_F(KeyboardTest, AProgramOf100000StatesLoadsAndTheBoxFillsWhenAsked) {
  nastro::test::TTempDir folder;
  std::string text;
  for (int i = 0; i < 100000; ++i)
    text += "(q" + std::to_string(i) + ",1,q" + std::to_string(i + 1) + ",1,>)\n";
  const std::string path = folder.Write("many.mdt", text);
  dialogs.FileAnswers = {path};
  frm->btnLoadProgram.Click();
  Settle();
  EXPECT_EQ(Machine().States().size(), 100002u);
  EXPECT_EQ(frm->cmbInitialState.Text(), "q0");
  // The window answers: a command runs.
  frm->btnTrasferisci.Click();
  // Opened, the list holds the first states; a longer list would freeze GTK for minutes.
  ASSERT_EQ(frm->cmbInitialState.ItemCount(), static_cast<int>(kMaxDropDownItems));
  EXPECT_EQ(frm->cmbInitialState.Item(1), "q0");
  EXPECT_EQ(frm->cmbInitialState.Text(), "q0");  // filling the list keeps the text
}

TEST_F(KeyboardTest, AHugeStateNameIsShownCutWithAnEllipsis) {
  const std::string huge(10'000'000, 'q');
  Grid().SetText(0, huge);
  Grid().SetText(2, huge);
  Grid().SetText(4, ">");
  P::Refresh(*frm, Session().SetInitialState(huge));
  frm->btnReset.Click();
  Settle();
  const std::string shown = frm->lblState.ShownText();
  EXPECT_LT(shown.size(), 1000u);
  EXPECT_EQ(shown.substr(shown.size() - std::string("…").size()), "…");
  EXPECT_EQ(pango_layout_get_ellipsize(gtk_label_get_layout(GTK_LABEL(frm->lblState.Label()))),
            PANGO_ELLIPSIZE_END);
  Grid().SetText(0, huge);
  Settle();
  ASSERT_NE(Grid().WidgetOf(0), nullptr);
  const std::string cell =
      gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(Grid().WidgetOf(0)))));
  EXPECT_LT(cell.size(), 1000u);
  EXPECT_EQ(Grid().Text(0), huge);  // the cell keeps the whole name
}

TEST(Guarded, AnyOtherOutOfMemoryIsReportedInItalian) {
  test::TScriptedDialogs dialogs;
  dialogs.MessageAnswers = {IDOK};
  Application().SetDialogs(&dialogs);
  Guarded([] { throw std::bad_alloc(); });
  Application().SetDialogs(nullptr);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_NE(dialogs.Messages[0].Text.find("memoria insufficiente"), std::string::npos);
  EXPECT_EQ(dialogs.Messages[0].Caption, "Errore");
}

}  // namespace
}  // namespace nastro::ui
