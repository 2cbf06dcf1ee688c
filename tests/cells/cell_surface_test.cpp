// The surface in a real window under X: focus, keys, clicks and the wheel are real X events.
#include "ui/cells/cell_surface.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace nastro::ui {
namespace {

// Set in main from gtk_init_check. When it is false, every fixture test skips in SetUp before it
// builds anything.
bool HaveDisplay = false;

// Handles every GTK event already queued without blocking, and returns as soon as the queue is
// empty.
void Pump() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Pumps events, then tests done, every 2 ms until it holds or ms milliseconds pass. Done is tested
// before the deadline, so a condition met on the last pass still counts as met.
bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    Pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_usleep(2000);
  }
}

// Lets X deliver what was sent and GTK handle it.
void Settle() {
  // Syncing makes the X server process every request sent so far. The five 5 ms pauses, each
  // followed by a pump, then give GTK time to receive and handle the events that come back.
  gdk_display_sync(gdk_display_get_default());
  for (int i = 0; i < 5; ++i) {
    g_usleep(5000);
    Pump();
  }
}

TItems Snapshot(std::vector<std::string> items) {
  return std::make_shared<const std::vector<std::string>>(std::move(items));
}

// Reads column 0 of each row of the combo's model as a string; a null value becomes "". g_free
// releases the copy that gtk_tree_model_get returned.
std::vector<std::string> Rows(GtkComboBox* combo) {
  std::vector<std::string> rows;
  GtkTreeModel* model = gtk_combo_box_get_model(combo);
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok;
       ok = gtk_tree_model_iter_next(model, &it)) {
    gchar* s = nullptr;
    gtk_tree_model_get(model, &it, 0, &s, -1);
    rows.emplace_back(s != nullptr ? s : "");
    g_free(s);
  }
  return rows;
}

// A callback for gtk_container_forall, which also visits a widget's internal children; that is how
// the combo's arrow button is reached. If several children are toggle buttons, the last one wins.
void FindArrow(GtkWidget* child, gpointer data) {
  if (GTK_IS_TOGGLE_BUTTON(child)) *static_cast<GtkWidget**>(data) = child;
}

GtkWidget* ArrowOf(GtkWidget* combo) {
  GtkWidget* button = nullptr;
  gtk_container_forall(GTK_CONTAINER(combo), &FindArrow, &button);
  return button;
}

// Treats the combo's single child as its text entry, as in a combo box that has an entry.
GtkEntry* EntryOf(GtkWidget* combo) {
  return GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo)));
}

std::string EntryText(GtkWidget* combo) {
  return gtk_entry_get_text(EntryOf(combo));
}

// "t" followed by the number (built by appending: GCC 12 misreports "t" + std::string).
std::string Label(int i) {
  std::string s = "t";
  s += std::to_string(i);
  return s;
}

enum class TShape { Strip, Grid };

class CellSurfaceTest : public ::testing::Test {
 protected:
  static constexpr int GridColumn = 94;  // a cell 90 wide and a gap of 4

  void SetUp() override {
    if (!HaveDisplay) GTEST_SKIP() << "no X display";
  }

  void TearDown() override {
    // The surface is destroyed while its widgets still exist. The window goes after it, and the
    // final pump handles what the destruction queued.
    Surface.reset();
    if (Window != nullptr) gtk_widget_destroy(Window);
    Pump();
  }

  // A window with a command button above a scroll box holding the surface. The strip has a
  // cell 76 wide every 78 pixels; the grid has rows of five cells 90 wide every 34 pixels, the
  // last one a drop-down list, and 80 free pixels at the right of the rows.
  void Build(TShape shape, int count) {
    Shape = shape;
    Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(Window), 0, 0);
    GtkWidget* box = gtk_vbox_new(FALSE, 0);
    Button = gtk_button_new_with_label("Comando");
    g_signal_connect(Button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                       static_cast<CellSurfaceTest*>(self)->Log.push_back("click");
                     }),
                     this);
    Scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(Scrolled), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    Layout = gtk_layout_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(Scrolled), Layout);
    // The strip's box is 630 x 60. The grid's box is 5 * 94 + 80 = 550 wide and 180 tall. The grid
    // content is only 5 * 94 + 20 = 490 wide, so x from 490 to 550 is empty layout with no cell
    // under it.
    gtk_widget_set_size_request(Scrolled, shape == TShape::Strip ? 630 : 5 * GridColumn + 80,
                                shape == TShape::Strip ? 60 : 180);
    gtk_box_pack_start(GTK_BOX(box), Button, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), Scrolled, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(Window), box);

    TCellSurface::TCallbacks cb;
    cb.Geometry = [this](int i) { return Geometry(i); };
    cb.Kind = [this](int i) {
      // In the grid, every cell whose index leaves 4 when divided by 5 is a list: 4, 9, 14 and so
      // on. The strip has only editable cells.
      return Shape == TShape::Grid && i % 5 == 4 ? TCellKind::List : TCellKind::Editable;
    };
    cb.OnEnter = [this](int i) { Log.push_back("enter " + std::to_string(i)); };
    cb.OnExit = [this](int i) { Log.push_back("exit " + std::to_string(i)); };
    cb.OnTyped = [this](int i, const std::string& text) {
      Log.push_back("typed " + std::to_string(i) + " " + text);
    };
    // The key arrives by reference. Setting it to 0 when it equals SwallowKey is how a test
    // cancels it; the typing test shows the swallowed letter never reaches the text.
    cb.OnKeyDown = [this](int i, int& key) {
      Log.push_back("key " + std::to_string(i) + " " + std::to_string(key));
      if (key == SwallowKey) key = 0;
    };
    // Logs the cell and the direction, and reports handled as the test chose. With WheelScrolls
    // set, a downward turn (delta below zero) calls ScrollBy(0, -10), which the tests see as
    // View().Top growing by 10.
    cb.OnMouseWheel = [this](int i, int delta, bool& handled) {
      Log.push_back("wheel " + std::to_string(i) + (delta > 0 ? " up" : " down"));
      handled = HandleWheel;
      if (WheelScrolls) Surface->ScrollBy(0, delta < 0 ? -10 : 10);
    };
    Surface = std::make_unique<TCellSurface>(Scrolled, Layout, cb, 12);
    // The count and the content size are set before the window is shown, so the first layout
    // already knows every cell.
    Grow(count);

    gtk_widget_show_all(Window);
    // A mapped window and a view of nonzero width mean GTK has allocated sizes, so cell positions
    // are now real.
    ASSERT_TRUE(
        WaitFor([this] { return gtk_widget_get_mapped(Window) && Surface->View().Width > 0; }));
    // No window manager runs: hand the window the X input focus ourselves.
    gdk_window_focus(gtk_widget_get_window(Window), GDK_CURRENT_TIME);
    // Key events are sent to the toplevel's window. They reach the widgets only once GTK treats
    // the window as active.
    ASSERT_TRUE(WaitFor([this] { return gtk_window_is_active(GTK_WINDOW(Window)); }));
    Settle();
    // Drops the enter and exit events raised while building, so each test starts with an empty
    // log.
    Log.clear();
  }

  TCellRect Geometry(int i) const {
    // Strip cell i starts at x = 2 + 78i; cell 9 covers 704 to 780. Grid cell 12 is column 2 of
    // row 2: left 2 + 188 = 190, top 2 + 68 = 70.
    if (Shape == TShape::Strip) return {2 + 78 * i, 2, 76, 32};
    return {2 + GridColumn * (i % 5), 2 + 34 * (i / 5), 90, 32};
  }

  void Grow(int count) {
    // The content ends 2 pixels past the last cell. For a strip of 40 cells: 2 + 78 * 39 + 76 + 2
    // = 3122 wide. Relayout comes last so the bound widgets match the new size.
    Surface->SetCount(count);
    const TCellRect last = Geometry(count - 1);
    if (Shape == TShape::Strip) {
      Surface->SetContentSize(last.Left + last.Width + 2, 36);
    } else {
      Surface->SetContentSize(5 * GridColumn + 20, last.Top + last.Height + 2);
    }
    Surface->Relayout();
  }

  // Real X events, sent at a point of a widget's own window.
  void ButtonAt(GtkWidget* w, int x, int y, guint button) {
    GdkWindow* win = gtk_widget_get_window(w);
    gdk_test_simulate_button(win, x, y, button, GdkModifierType(0), GDK_BUTTON_PRESS);
    gdk_test_simulate_button(win, x, y, button, GdkModifierType(0), GDK_BUTTON_RELEASE);
    Settle();
  }

  void ClickCenter(GtkWidget* w) {
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    int x = a.width / 2, y = a.height / 2;
    // Event coordinates are relative to the GdkWindow the widget draws in. A widget without its
    // own window draws in its parent's, so its allocation offset is added.
    if (!gtk_widget_get_has_window(w)) x += a.x, y += a.y;
    ButtonAt(w, x, y, 1);
  }

  void WheelOver(GtkWidget* w, guint button) {
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    int x = a.width / 2, y = a.height / 2;
    if (!gtk_widget_get_has_window(w)) x += a.x, y += a.y;
    // X reports a wheel turn as a press and release of button 4 or 5, so the wheel goes through
    // the same path as a click.
    ButtonAt(w, x, y, button);
  }

  void Key(guint keyval) {
    gdk_test_simulate_key(Window->window, -1, -1, keyval, GdkModifierType(0), GDK_KEY_PRESS);
    gdk_test_simulate_key(Window->window, -1, -1, keyval, GdkModifierType(0), GDK_KEY_RELEASE);
    Settle();
  }

  // The same press and release as Key, carrying modifiers such as Shift for a backward Tab.
  void Key(guint keyval, GdkModifierType state) {
    gdk_test_simulate_key(Window->window, -1, -1, keyval, state, GDK_KEY_PRESS);
    gdk_test_simulate_key(Window->window, -1, -1, keyval, state, GDK_KEY_RELEASE);
    Settle();
  }

  // The focus moves of the log, without the keys.
  std::vector<std::string> Moves() const {
    // Keeps every entry that does not start with "key": rfind at position 0 is a prefix test.
    std::vector<std::string> moves;
    for (const auto& e : Log) {
      if (e.rfind("key", 0) != 0) moves.push_back(e);
    }
    return moves;
  }

  void Type(const std::string& text) {
    // The char is cast to guchar so that a byte above 127 is not passed as a negative value.
    for (const char c : text) Key(gdk_unicode_to_keyval(static_cast<guchar>(c)));
  }

  bool Has(const std::string& entry) const {
    for (const auto& e : Log) {
      if (e == entry) return true;
    }
    return false;
  }

  TShape Shape = TShape::Strip;
  GtkWidget* Window = nullptr;
  GtkWidget* Button = nullptr;
  GtkWidget* Scrolled = nullptr;
  GtkWidget* Layout = nullptr;
  std::unique_ptr<TCellSurface> Surface;
  std::vector<std::string> Log;
  // -1 matches no key, so nothing is swallowed until a test sets this. The wheel is handled by
  // default and does not scroll.
  int SwallowKey = -1;
  bool HandleWheel = true;
  bool WheelScrolls = false;
};

TEST_F(CellSurfaceTest, ClickingIntoCellsReportsEnterAndExitWithTheirIndices) {
  Build(TShape::Grid, 50);
  ClickCenter(GTK_WIDGET(EntryOf(Surface->WidgetOf(6))));
  EXPECT_EQ(Log, (std::vector<std::string>{"enter 6"}));
  EXPECT_EQ(Surface->FocusedCell(), 6);
  ClickCenter(GTK_WIDGET(EntryOf(Surface->WidgetOf(12))));
  // Moving to cell 12 reports exit 6 before enter 12, never the other way round.
  EXPECT_EQ(Log, (std::vector<std::string>{"enter 6", "exit 6", "enter 12"}));
  EXPECT_EQ(Surface->FocusedCell(), 12);
}

class LeaveForButtonTest : public CellSurfaceTest, public ::testing::WithParamInterface<int> {};

TEST_P(LeaveForButtonTest, LeavingACellForAButtonRunsExitBeforeTheButtonsCommand) {
  const int cell = GetParam();
  Build(TShape::Grid, 50);
  Surface->SetFocus(cell);
  Settle();
  ASSERT_EQ(Surface->FocusedCell(), cell);
  ClickCenter(Button);
  const std::string n = std::to_string(cell);
  // Parameter 1 is an editable grid cell and 4 is a list. For both, the cell's exit is logged
  // before the button's command, and the surface then has no focused cell.
  EXPECT_EQ(Log, (std::vector<std::string>{"enter " + n, "exit " + n, "click"}));
  EXPECT_EQ(Surface->FocusedCell(), -1);
}

// An editable cell and a drop-down list.
INSTANTIATE_TEST_SUITE_P(Cells, LeaveForButtonTest, ::testing::Values(1, 4));

TEST_F(CellSurfaceTest, EnterArrivesAs13AndTheFocusStaysInTheCell) {
  Build(TShape::Strip, 40);
  Surface->SetFocus(2);
  Settle();
  Log.clear();
  Key(GDK_KEY_Return);
  Key(GDK_KEY_KP_Enter);
  // Both Return keys reach OnKeyDown as 13, and neither moves the focus out of the cell.
  EXPECT_EQ(Log, (std::vector<std::string>{"key 2 13", "key 2 13"}));
  EXPECT_EQ(Surface->FocusedCell(), 2);
}

TEST_F(CellSurfaceTest, TabWalksTheCellsInOrderIntoThoseOutOfView) {
  Build(TShape::Strip, 40);
  // In the 630-wide box, cell 7 spans 548 to 624 and cell 8 starts at 626. Two Tabs must scroll so
  // that cell 9's right edge, at 780, comes into view.
  Surface->SetFocus(7);  // the last cell wholly in view
  Key(GDK_KEY_Tab);
  Key(GDK_KEY_Tab);
  ASSERT_NE(Surface->WidgetOf(9), nullptr);
  const TCellRect view = Surface->View();
  EXPECT_GE(view.Left + view.Width, 2 + 78 * 9 + 76);
  Key(GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
  EXPECT_EQ(Moves(), (std::vector<std::string>{"enter 7", "exit 7", "enter 8", "exit 8", "enter 9",
                                               "exit 9", "enter 8"}));
  // Tab itself reaches OnKeyDown as 9. Shift+Tab arrives from X as ISO_Left_Tab.
  EXPECT_TRUE(Has("key 7 9"));
}

TEST_F(CellSurfaceTest, TypedTextLandsInTheModelAndASwallowedKeyDoesNot) {
  Build(TShape::Strip, 40);
  Surface->SetText(3, "old");
  Surface->SetFocus(3);  // selects the whole text, so typing replaces it
  Settle();
  SwallowKey = 88;  // X
  Type("q1x");
  EXPECT_EQ(Surface->Text(3), "q1");
  // Keys are reported as upper-case letter codes: 'q' comes as 81 and 'x' as 88, the code
  // swallowed here, which is why the text ends "q1".
  EXPECT_TRUE(Has("key 3 81"));
  EXPECT_TRUE(Has("key 3 88"));
  // Every change typed is reported with the text as it stands; SetText is not.
  EXPECT_TRUE(Has("typed 3 q"));
  EXPECT_TRUE(Has("typed 3 q1"));
  EXPECT_FALSE(Has("typed 3 old"));
}

struct TWheelCase {
  const char* Name;
  TShape Shape;
  int Cell;
  guint Button;  // X buttons 4 and 5 are the wheel turned away from and towards the user
  const char* Reported;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const TWheelCase& c, std::ostream* os) {
  *os << c.Name;
}

class CellWheelTest : public CellSurfaceTest, public ::testing::WithParamInterface<TWheelCase> {};

TEST_P(CellWheelTest, TheWheelIsReportedAndNeverChangesTheValue) {
  const TWheelCase& c = GetParam();
  // Grid cell 11 is editable (column 1 of row 2) and 14 is a list. The strip case uses cell 3.
  Build(c.Shape, 60);
  const TItems moves = Snapshot({">", "<", "-"});
  const TItems symbols = Snapshot({"", "a", "b", "c"});
  auto isList = [&](int i) { return c.Shape == TShape::Grid && i % 5 == 4; };
  for (int i = 0; i < 60; ++i) {
    Surface->SetItems(i, isList(i) ? moves : symbols);
    Surface->SetText(i, isList(i) ? "<" : "b");
  }
  Surface->ScrollBy(0, -20);  // so that the view could move either way
  GtkWidget* w = Surface->WidgetOf(c.Cell);
  ASSERT_NE(w, nullptr);
  if (!isList(c.Cell)) {
    gtk_combo_box_popup(GTK_COMBO_BOX(w));  // fills its list
    gtk_combo_box_popdown(GTK_COMBO_BOX(w));
    gtk_combo_box_set_active(GTK_COMBO_BOX(w), 2);  // "b", as if picked from the list
  }
  Settle();
  const TCellRect before = Surface->View();
  // The active index is read from the widget, so the checks below catch a change GTK makes on its
  // own even when the text stays the same.
  const int active = gtk_combo_box_get_active(GTK_COMBO_BOX(w));

  WheelOver(w, c.Button);
  EXPECT_EQ(Log, (std::vector<std::string>{c.Reported}));
  EXPECT_EQ(Surface->Text(c.Cell), isList(c.Cell) ? "<" : "b");
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(w)), active);
  EXPECT_EQ(Surface->View().Top, before.Top);
  EXPECT_EQ(Surface->View().Left, before.Left);

  // Without the handler's consent GTK steps the value: the check above can see a change.
  HandleWheel = false;
  // The same turn, now unhandled, must change the active item. This shows the first turn's
  // unchanged value came from the handler, not from a turn GTK ignores.
  WheelOver(w, c.Button);
  EXPECT_NE(gtk_combo_box_get_active(GTK_COMBO_BOX(w)), active);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellWheelTest,
    ::testing::Values(TWheelCase{"EditableUp", TShape::Grid, 11, 4, "wheel 11 up"},
                      TWheelCase{"EditableDown", TShape::Grid, 11, 5, "wheel 11 down"},
                      TWheelCase{"ListUp", TShape::Grid, 14, 4, "wheel 14 up"},
                      TWheelCase{"ListDown", TShape::Grid, 14, 5, "wheel 14 down"},
                      TWheelCase{"StripDown", TShape::Strip, 3, 5, "wheel 3 down"}),
    [](const auto& info) { return info.param.Name; });

TEST_F(CellSurfaceTest, AHandledWheelMovesTheViewOnlyAsTheHandlerSays) {
  Build(TShape::Grid, 100);
  WheelScrolls = true;
  WheelOver(Surface->WidgetOf(7), 5);
  WheelOver(Surface->WidgetOf(12), 5);
  // Two downward turns over cells 7 and 12 each add 10 to the top of the view.
  EXPECT_EQ(Surface->View().Top, 20);
  // Between the cells: the free band at the right of the rows.
  ButtonAt(Layout, 5 * GridColumn + 10, 40, 4);
  // The turn over the free band at x = 5 * 94 + 10 = 480 is still reported, with cell -1, and
  // scrolls back 10. Three wheel entries and nothing else make up the log.
  EXPECT_EQ(Surface->View().Top, 10);
  EXPECT_EQ(Log.back(), "wheel -1 up");
  EXPECT_EQ(Log.size(), 3u);
}

TEST_F(CellSurfaceTest, WidgetsFollowTheViewAndTextsSurviveRebinding) {
  Build(TShape::Strip, 1000);
  for (int i = 0; i < 1000; ++i) Surface->SetText(i, Label(i));
  ASSERT_NE(Surface->WidgetOf(0), nullptr);
  EXPECT_EQ(EntryText(Surface->WidgetOf(0)), "t0");
  const int bound = Surface->BoundCount();
  EXPECT_LE(bound, 10);  // 630 pixels show at most nine cells

  // A scroll far past the end is expected to stop at the last cell: cell 0 loses its widget and
  // cell 999 gains one showing its own text.
  Surface->ScrollBy(-1000000, 0);
  Settle();
  EXPECT_EQ(Surface->WidgetOf(0), nullptr);
  ASSERT_NE(Surface->WidgetOf(999), nullptr);
  EXPECT_EQ(EntryText(Surface->WidgetOf(999)), "t999");
  EXPECT_LE(Surface->BoundCount(), bound + 1);

  Surface->ScrollBy(1000000, 0);
  Settle();
  ASSERT_NE(Surface->WidgetOf(1), nullptr);
  EXPECT_EQ(EntryText(Surface->WidgetOf(1)), "t1");
  // Rebinding is silent: no focus events, no text changes.
  EXPECT_TRUE(Log.empty());
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Surface->Text(i), Label(i));
}

TEST_F(CellSurfaceTest, AnEditTypedIntoACellSurvivesScrollingAway) {
  Build(TShape::Strip, 500);
  Surface->SetFocus(1);
  Settle();
  Type("xy");
  // Moving the focus to cell 2 frees cell 1, so it can lose its widget once 20000 pixels (about
  // 256 cells) scroll past. Its text must then come back from the model.
  Surface->SetFocus(2);
  Surface->ScrollBy(-20000, 0);
  Settle();
  EXPECT_EQ(Surface->WidgetOf(1), nullptr);
  Surface->ScrollBy(20000, 0);
  Settle();
  EXPECT_EQ(Surface->Text(1), "xy");
  EXPECT_EQ(EntryText(Surface->WidgetOf(1)), "xy");
}

TEST_F(CellSurfaceTest, TheFocusedCellKeepsItsWidgetWhileScrolledAway) {
  Build(TShape::Strip, 500);
  Surface->SetFocus(1);
  Settle();
  Surface->ScrollBy(-20000, 0);
  Settle();
  GtkWidget* w = Surface->WidgetOf(1);
  ASSERT_NE(w, nullptr);
  // Scrolled far away, the focused cell still owns its widget and keyboard focus, and typing still
  // reaches its text.
  EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(EntryOf(w))));
  Type("z");
  EXPECT_EQ(Surface->Text(1), "z");

  ClickCenter(Button);  // the focus leaves, so the far cell gives its widget back
  EXPECT_EQ(Log.back(), "click");
  EXPECT_EQ(Surface->WidgetOf(1), nullptr);
}

TEST_F(CellSurfaceTest, ADropDownOpensWithTheItemsLastSetAndRefillsOnlyWhenTheyChange) {
  Build(TShape::Strip, 100);
  const TItems first = Snapshot({"", "a", "b"});
  const TItems second = Snapshot({"", "a", "b", "c"});
  for (int i = 0; i < 100; ++i) Surface->SetItems(i, first);
  GtkWidget* w = Surface->WidgetOf(2);
  ASSERT_NE(w, nullptr);

  std::vector<std::string> seen;
  // Records the rows at the moment the popup is shown, which is when a refill would have happened.
  g_signal_connect(w, "notify::popup-shown", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer p) {
                     gboolean shown = FALSE;
                     g_object_get(o, "popup-shown", &shown, nullptr);
                     if (shown) *static_cast<std::vector<std::string>*>(p) = Rows(GTK_COMBO_BOX(o));
                   }),
                   &seen);
  auto open = [&] {
    seen.clear();
    ClickCenter(ArrowOf(w));
    EXPECT_TRUE(WaitFor([&] { return !seen.empty(); }));
    gtk_combo_box_popdown(GTK_COMBO_BOX(w));
    Settle();
  };
  open();
  EXPECT_EQ(seen, *first);

  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(w));
  Surface->SetText(2, "b");
  Surface->SetItems(2, second);
  // SetItems does not touch the widget's model yet. The new items appear only when the list next
  // opens.
  EXPECT_EQ(gtk_combo_box_get_model(GTK_COMBO_BOX(w)), model);  // not refilled yet
  open();
  EXPECT_EQ(seen, *second);
  EXPECT_EQ(EntryText(w), "b");  // a refill changes the items only
  EXPECT_EQ(Surface->Text(2), "b");

  // A widget rebound to another cell offering the same snapshot keeps its list as it is.
  GtkWidget* other = Surface->WidgetOf(5);
  gtk_combo_box_popup(GTK_COMBO_BOX(other));  // fills its list
  gtk_combo_box_popdown(GTK_COMBO_BOX(other));
  EXPECT_EQ(Rows(GTK_COMBO_BOX(other)), *first);
  GtkTreeModel* otherModel = gtk_combo_box_get_model(GTK_COMBO_BOX(other));
  // Scrolls toward the start so cell 5's widget is unbound, then searches for the cell now using
  // that widget. Because that cell offers the same snapshot, the model is neither replaced nor
  // refilled.
  Surface->ScrollBy(-39000, 0);
  Settle();
  ASSERT_EQ(Surface->WidgetOf(5), nullptr);
  int rebound = -1;
  for (int i = 0; i < 100; ++i) {
    if (Surface->WidgetOf(i) == other) rebound = i;
  }
  ASSERT_GE(rebound, 0);
  EXPECT_EQ(gtk_combo_box_get_model(GTK_COMBO_BOX(other)), otherModel);
  EXPECT_EQ(Rows(GTK_COMBO_BOX(other)), *first);
  EXPECT_TRUE(Log.empty());
}

TEST_F(CellSurfaceTest, AListShowsItsTextAsTheChosenItemAndChoosingSetsTheText) {
  Build(TShape::Grid, 20);
  Surface->SetItems(4, Snapshot({">", "<", "-"}));
  GtkComboBox* list = GTK_COMBO_BOX(Surface->WidgetOf(4));
  const struct {
    const char* Text;
    int Active;
  } shown[] = {{">", 0}, {"-", 2}, {"", -1}, {"<", 1}};
  for (const auto& s : shown) {
    Surface->SetText(4, s.Text);
    EXPECT_EQ(gtk_combo_box_get_active(list), s.Active) << s.Text;
  }
  gtk_combo_box_set_active(list, 2);  // what choosing from the menu does
  EXPECT_EQ(Surface->Text(4), "-");

  Surface->SetItems(0, Snapshot({"", "q0", "q1"}));
  GtkComboBox* editable = GTK_COMBO_BOX(Surface->WidgetOf(0));
  gtk_combo_box_popup(editable);  // fills its list
  Settle();
  gtk_combo_box_popdown(editable);
  gtk_combo_box_set_active(editable, 2);
  EXPECT_EQ(Surface->Text(0), "q1");
  // Choosing is reported as typing is; neither focus nor keys moved.
  EXPECT_TRUE(Has("typed 4 -"));
  EXPECT_TRUE(Has("typed 0 q1"));
  // Every entry in the log starts with "typed ".
  for (const std::string& line : Log) EXPECT_EQ(line.rfind("typed ", 0), 0u) << line;
}

TEST_F(CellSurfaceTest, ColoursBelongToTheCellNotToTheWidget) {
  Build(TShape::Strip, 300);
  Surface->SetColors(0, 0x94FF94, 0x0000FF);
  GtkWidget* w = Surface->WidgetOf(0);
  auto base = [](GtkWidget* combo) {
    return gtk_widget_get_style(GTK_WIDGET(EntryOf(combo)))->base[GTK_STATE_NORMAL];
  };
  // GDK colours hold 16 bits per channel. The cell's 8-bit 0x94 shows as 0x9494 (0x94 * 257), and
  // the foreground's blue 0xFF shows as 0xFFFF.
  EXPECT_EQ(base(w).green, 0xFFFF);
  EXPECT_EQ(base(w).red, 0x9494);
  EXPECT_EQ(gtk_widget_get_style(GTK_WIDGET(EntryOf(w)))->text[GTK_STATE_NORMAL].blue, 0xFFFF);

  Surface->ScrollBy(-20000, 0);
  Settle();
  // Whichever cells now use the widget show the theme's colours again.
  for (int i = 0; i < 300; ++i) {
    if (Surface->WidgetOf(i) == w) {
      EXPECT_NE(base(w).red, 0x9494);
    }
  }
  Surface->ScrollBy(20000, 0);
  Settle();
  EXPECT_EQ(base(Surface->WidgetOf(0)).red, 0x9494);
}

TEST_F(CellSurfaceTest, AStripOf99999CellsKeepsAHandfulOfWidgets) {
  Build(TShape::Strip, 31);
  // The strip starts at 31 cells, then grows to 99999: 2 + 78 * 99998 + 76 + 2 = 7,799,924 pixels
  // of content, still served by at most ten widgets.
  Grow(99999);
  const TItems symbols = Snapshot({"", "0", "1"});
  for (int i = 0; i < 99999; ++i) {
    Surface->SetText(i, std::to_string(i % 2));
    Surface->SetItems(i, symbols);
  }
  Settle();
  EXPECT_LE(Surface->BoundCount(), 10);

  Surface->SetFocus(99998);
  Settle();
  GtkWidget* last = Surface->WidgetOf(99998);
  ASSERT_NE(last, nullptr);
  GtkAllocation a;
  gtk_widget_get_allocation(last, &a);
  // The last cell's widget sits at 2 + 78 * 99998 = 7,799,846. It shows "0" because 99998 is even.
  EXPECT_EQ(a.x, 2 + 78 * 99998);
  EXPECT_TRUE(gtk_widget_get_mapped(last));
  EXPECT_EQ(EntryText(last), "0");
  EXPECT_EQ(Log, (std::vector<std::string>{"enter 99998"}));
  EXPECT_LE(Surface->BoundCount(), 10);
}

TEST_F(CellSurfaceTest, CellsAreOnlyAddedAndOutOfRangeCellsReadEmpty) {
  Build(TShape::Strip, 20);
  Surface->SetCount(5);
  // SetCount with a smaller number leaves the count at 20. A write past the end is dropped, and
  // reads past either end give empty text, null items and no widget.
  EXPECT_EQ(Surface->Count(), 20);
  Surface->SetText(25, "x");
  EXPECT_EQ(Surface->Text(25), "");
  EXPECT_EQ(Surface->Items(-1), nullptr);
  EXPECT_EQ(Surface->WidgetOf(20), nullptr);
}

TEST_F(CellSurfaceTest, TheWindowMayGoBeforeTheSurface) {
  Build(TShape::Grid, 20);
  gtk_widget_destroy(Window);
  Window = nullptr;
  Surface->SetText(3, "still");
  // With the window gone, text changes and scrolling must still work, and the surface is destroyed
  // last, after its widgets.
  Surface->ScrollBy(0, -10);
  EXPECT_EQ(Surface->Text(3), "still");
  Surface.reset();
}

}  // namespace
}  // namespace nastro::ui

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // gtk_init_check returns false instead of exiting when there is no display. The tests then run
  // and skip one by one.
  nastro::ui::HaveDisplay = gtk_init_check(&argc, &argv);
  return RUN_ALL_TESTS();
}
