// The toolkit layer on its own: timers, the canvas, anchors, drop-downs, scroll boxes,
// the general error report and the GTK dialogs.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/toolkit/application.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/dialogs.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/form.h"
#include "ui/toolkit/image.h"
#include "ui/toolkit/timer.h"
#include "ui_test_support.h"

namespace nastro::ui {
namespace {

using test::NowMs;
using test::RunLoopFor;
using test::RunLoopUntil;

// ---- Timers

// On a clock the test drives: exact however busy the machine.
TEST(Timer, EnablingAnEnabledTimerLeavesItsCountdownRunning) {
  // The timers in this test fire only as clock.Advance moves the time, so every expected tick time
  // is exact.
  TManualClock clock;
  TTimer timer;
  timer.SetInterval(300);
  std::vector<int64_t> ticks;
  timer.OnTimer = [&] { ticks.push_back(clock.Now()); };
  timer.SetEnabled(true);
  clock.Advance(150);
  // Re-enabling at 150 must not restart the 300 ms countdown, so the tick still falls at 300 and
  // not at 450.
  timer.SetEnabled(true);
  clock.Advance(149);
  // 150 + 149 = 299, one short of the first tick.
  EXPECT_TRUE(ticks.empty());
  clock.Advance(1);
  EXPECT_EQ(ticks, std::vector<int64_t>{300});  // not 150 + 300
  clock.Advance(300);
  // The next tick comes one interval after the first: 300 + 300 = 600.
  EXPECT_EQ(ticks, (std::vector<int64_t>{300, 600}));
}

TEST(Timer, AManualClockFiresTimersInOrderAndForgetsDisabledOnes) {
  TManualClock clock;
  TTimer fast, slow, off;
  fast.SetInterval(100);
  slow.SetInterval(250);
  off.SetInterval(50);
  std::vector<std::string> order;
  fast.OnTimer = [&] { order.push_back("fast " + std::to_string(clock.Now())); };
  slow.OnTimer = [&] {
    order.push_back("slow " + std::to_string(clock.Now()));
    slow.SetEnabled(false);  // from inside its own tick
  };
  off.OnTimer = [&] { order.push_back("off"); };
  fast.SetEnabled(true);
  slow.SetEnabled(true);
  // off is enabled and then disabled at once, to show that a disabled timer is dropped and never
  // fires.
  off.SetEnabled(true);
  off.SetEnabled(false);
  // Over 520 ms, fast fires every 100 ms and slow fires once at 250, where it disables itself.
  // Ticks come in time order, so slow 250 falls between fast 200 and fast 300.
  clock.Advance(520);
  EXPECT_EQ(order, (std::vector<std::string>{"fast 100", "fast 200", "slow 250", "fast 300",
                                             "fast 400", "fast 500"}));
  fast.SetInterval(40);  // restarts its countdown
  order.clear();
  // The new 40 ms interval counts from 520, giving ticks at 560 and 600 within the 80 ms advance.
  clock.Advance(80);
  EXPECT_EQ(order, (std::vector<std::string>{"fast 560", "fast 600"}));
  EXPECT_EQ(clock.Now(), 600);
}

TEST(Timer, DisablingInsideItsOwnTickStopsIt) {
  // No manual clock here: the ticks come in real time from the GTK loop run by RunLoopFor.
  TTimer timer;
  timer.SetInterval(20);
  int ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    timer.SetEnabled(false);
  };
  timer.SetEnabled(true);
  RunLoopFor(200);
  // 200 ms would allow about ten 20 ms ticks. A single tick shows that the disable inside the
  // handler took effect before the next one.
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timer.Enabled());
}

TEST(Timer, ATickNeverStartsWhileItsHandlerRuns) {
  TTimer timer;
  timer.SetInterval(10);
  // depth counts handlers running at the same moment, and deepest keeps its peak. deepest must
  // stay 1, proving that the due tick is not started by the nested ProcessMessages.
  int depth = 0, deepest = 0, ticks = 0;
  timer.OnTimer = [&] {
    deepest = std::max(deepest, ++depth);
    ++ticks;
    Application().Sleep(30);  // the next tick falls due meanwhile
    Application().ProcessMessages();
    --depth;
  };
  timer.SetEnabled(true);
  // Four ticks within the 3000 ms bound show the timer keeps firing once each nested handler has
  // returned.
  RunLoopUntil([&] { return ticks >= 4; }, 3000);
  timer.SetEnabled(false);
  EXPECT_GE(ticks, 4);
  EXPECT_EQ(deepest, 1);
}

// ---- Canvas

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 20×16 bitmap keeps each row a 20-character string for Row.
    image = std::make_unique<TImage>(form);
    image->SetBitmapSize(20, 16);
    TCanvas& c = image->Canvas();
    c.SetPenColor(0x00FF00);
    c.SetBrushColor(0x00FF00);
    // The pen is also green, so the whole bitmap starts green. Any pixel of another colour later
    // comes from the test's own drawing.
    c.Rectangle(0, 0, 20, 16);  // a green background to draw on
    c.SetPenColor(0x000000);
    c.SetBrushColor(0xFFFFFF);
  }
  // One character per pixel of row y: 'k' black, 'w' white, 'g' green, 'r' red, '?' other.
  std::string Row(int y) {
    std::string s;
    // Pixel returns 0xRRGGBB. Any colour outside the four listed shows as '?', so a stray blended
    // pixel appears in the failure message.
    for (int x = 0; x < image->Canvas().Width(); ++x) {
      switch (image->Canvas().Pixel(x, y)) {
        case 0x000000:
          s += 'k';
          break;
        case 0xFFFFFF:
          s += 'w';
          break;
        case 0x00FF00:
          s += 'g';
          break;
        case 0xFF0000:
          s += 'r';
          break;
        default:
          s += '?';
      }
    }
    return s;
  }
  TForm form{100, 100};
  std::unique_ptr<TImage> image;
};

TEST_F(CanvasTest, RectangleFillsAndOutlinesWithExclusiveRightAndBottom) {
  // Right and bottom are exclusive: the shape covers columns 2–7 and rows 3–6, with a black
  // outline and white inside. Rows 2 and 7 stay green.
  image->Canvas().Rectangle(2, 3, 8, 7);
  EXPECT_EQ(Row(2), "gggggggggggggggggggg");
  EXPECT_EQ(Row(3), "ggkkkkkkgggggggggggg");
  EXPECT_EQ(Row(4), "ggkwwwwkgggggggggggg");
  EXPECT_EQ(Row(6), "ggkkkkkkgggggggggggg");
  EXPECT_EQ(Row(7), "gggggggggggggggggggg");
}

TEST_F(CanvasTest, FrameLeavesTheInsideAndWidePensCoverTheColumnBeforeTheLine) {
  TCanvas& c = image->Canvas();
  // Frame draws only the outline, so row 4 stays green between the black columns 2 and 7.
  c.Frame(2, 3, 8, 7);
  EXPECT_EQ(Row(4), "ggkggggkgggggggggggg");
  c.SetPenColor(0xFF0000);
  c.SetPenWidth(2);
  c.Frame(11, 4, 17, 12);  // lines on columns 11 and 16, rows 4 and 11
  // With pen width 2, each line also covers the column or row before it. That gives red columns
  // 10–11 and 15–16 and red rows 3–4 and 10–11, seen here from column 10 on.
  EXPECT_EQ(Row(2), "gggggggggggggggggggg");
  EXPECT_EQ(Row(3).substr(10), "rrrrrrrggg");
  EXPECT_EQ(Row(4).substr(10), "rrrrrrrggg");
  EXPECT_EQ(Row(7).substr(10), "rrgggrrggg");
  EXPECT_EQ(Row(10).substr(10), "rrrrrrrggg");
  EXPECT_EQ(Row(11).substr(10), "rrrrrrrggg");
  EXPECT_EQ(Row(12).substr(10), "gggggggggg");
}

TEST_F(CanvasTest, TextIsDrawnOnABoxOfTheBrushColourAsLargeAsTheText) {
  TCanvas& c = image->Canvas();
  // c is still used after the resize. The new area is filled green by a rectangle one pixel past
  // each edge, so the outline falls outside the bitmap.
  image->SetBitmapSize(200, 60);
  c.SetBrushColor(0x00FF00);
  c.Rectangle(-1, -1, 201, 61);
  c.SetFontSize(22);
  c.SetBrushColor(0xFFFF00);
  // Three spaces draw no glyph ink, so everything TextOut paints is brush colour, and w and h
  // measure that box.
  const int w = c.TextWidth("   "), h = c.TextHeight("   ");
  ASSERT_GT(w, 10);
  ASSERT_GT(h, 20);
  // Height does not depend on the characters: "Xq", with a capital and a descender, is as tall as
  // the spaces.
  EXPECT_EQ(h, c.TextHeight("Xq"));
  c.TextOut(10, 5, "   ");
  // Opposite corners of the w by h box are yellow, while one pixel past the right, the bottom or
  // the left edge stays green, so the box is exactly the text's size.
  EXPECT_EQ(c.Pixel(10, 5), 0xFFFF00u);
  EXPECT_EQ(c.Pixel(10 + w - 1, 5 + h - 1), 0xFFFF00u);
  EXPECT_EQ(c.Pixel(10 + w, 5), 0x00FF00u);
  EXPECT_EQ(c.Pixel(10, 5 + h), 0x00FF00u);
  EXPECT_EQ(c.Pixel(9, 5), 0x00FF00u);
  EXPECT_GT(c.TextWidth(" WWWW "), c.TextWidth(" W "));
}

// ---- Forms and anchors

TEST(Form, AnchorsKeepTheDistanceToTheRightAndBottomEdges) {
  TForm form(300, 200);
  TButton right(form), stretched(form), fixed(form);
  // Anchored top and right, this button sits 10 px from the right edge: 300 − (250 + 40).
  right.SetBounds(250, 10, 40, 20);
  right.SetAnchors(akTop | akRight);
  // Anchored left, right and bottom, it keeps 10 px to the bottom (200 − 190) and 10 px to the
  // right, so it stretches with the width.
  stretched.SetBounds(10, 150, 280, 40);
  stretched.SetAnchors(akLeft | akRight | akBottom);
  fixed.SetBounds(10, 10, 50, 20);
  int rightLeftSeenOnResize = 0;
  // The value read here shows that anchors are already applied when OnResize runs.
  form.OnResize = [&] { rightLeftSeenOnResize = right.Left(); };
  form.Show();
  ASSERT_TRUE(test::WaitMapped(form.Window()));
  // Growing the form by 100 in each direction moves right to 400 − 10 − 40 = 350. It moves
  // stretched to top 300 − 10 − 40 = 250 and gives it width 400 − 10 − 10 = 380.
  form.SetClientSize(400, 300);
  ASSERT_TRUE(RunLoopUntil([&] { return form.ClientWidth() == 400; }, 3000));
  // The extra run lets GTK allocate the widgets, so the allocation checks below see the new
  // geometry.
  RunLoopFor(50);
  EXPECT_EQ(right.Left(), 350);
  EXPECT_EQ(rightLeftSeenOnResize, 350);
  EXPECT_EQ(stretched.Top(), 250);
  EXPECT_EQ(stretched.Width(), 380);
  EXPECT_EQ(fixed.Left(), 10);
  EXPECT_EQ(fixed.Top(), 10);
  EXPECT_EQ(right.Widget()->allocation.x, 350);
  EXPECT_EQ(stretched.Widget()->allocation.width, 380);
}

TEST(Form, LabelsSizeThemselvesToTheirTextUnlessToldNotTo) {
  TForm form(300, 200, 16);
  TLabel autoLabel(form), fixedLabel(form);
  autoLabel.SetBounds(0, 0, 10, 10);
  autoLabel.SetCaption("Velocità di esecuzione");
  fixedLabel.SetAutoSize(false);
  fixedLabel.SetBounds(0, 50, 10, 10);
  fixedLabel.SetCaption("Velocità di esecuzione");
  // The auto-sized label grows past its bounds width of 10 to fit the caption, while the one with
  // auto size off keeps 10.
  EXPECT_GT(autoLabel.Width(), 100);
  EXPECT_GE(autoLabel.Height(), 16);
  EXPECT_EQ(fixedLabel.Width(), 10);
  // The label's font is absolute and 16 units in size, the same 16 that was passed to the form.
  const PangoFontDescription* font = autoLabel.ShownFont();
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(pango_font_description_get_size_is_absolute(font));
  EXPECT_EQ(pango_font_description_get_size(font), 16 * PANGO_SCALE);
}

TEST(Form, AWrappedLabelBreaksAtWordsAndEndsInAnEllipsis) {
  TForm form(400, 200, 14);
  TLabel label(form);
  label.SetAutoSize(false);
  label.SetBounds(0, 0, 200, 40);
  // With two lines allowed, the long caption must break exactly once and end in an ellipsis.
  label.SetWordWrap(2);
  label.SetCaption("corto");
  EXPECT_EQ(label.ShownText(), "corto");
  const std::string longText =
      "Nessuna regola per lo stato «uno stato dal nome molto lungo davvero» con il simbolo «_»";
  label.SetCaption(longText);
  // Caption keeps the full text; only ShownText is shortened.
  EXPECT_EQ(label.Caption(), longText);
  const std::string shown = label.ShownText();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
  EXPECT_TRUE(shown.ends_with("…")) << shown;
  // Wider, the whole text fits in two lines.
  label.SetWidth(390);
  EXPECT_EQ(label.ShownText().find("…"), std::string::npos) << label.ShownText();
  // A hint shows as a tooltip only when asked.
  label.SetHint(longText);
  EXPECT_EQ(gtk_widget_get_tooltip_text(label.Widget()), nullptr);
  label.SetShowHint(true);
  // The tooltip text is a newly allocated copy, freed below.
  gchar* tip = gtk_widget_get_tooltip_text(label.Widget());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::string(tip), longText);
  g_free(tip);
}

TEST(Form, KeysReachTheFormBeforeTheFocusedControl) {
  TForm form(300, 200, 16);
  TEdit edit(form);
  edit.SetBounds(10, 10, 100, 29);
  std::vector<int> formKeys, editKeys;
  // Shift adds 1000 to the recorded key, so Shift+F10 (121) appears as 1121.
  form.OnKeyDown = [&](int& key, unsigned shift) {
    formKeys.push_back(key + ((shift & ssShift) != 0 ? 1000 : 0));
    if (key == 121) key = 0;  // F10 kept from the box
  };
  edit.OnKeyDown = [&](int& key, unsigned) { editKeys.push_back(key); };
  form.Show();
  ASSERT_TRUE(test::WaitMapped(form.Window()));
  // No window manager hands out focus, so the test asks for it and waits until the window is
  // active before focusing the edit.
  gdk_window_focus(form.Window()->window, GDK_CURRENT_TIME);
  ASSERT_TRUE(RunLoopUntil([&] { return gtk_window_is_active(GTK_WINDOW(form.Window())); }, 3000));
  edit.SetFocus();
  RunLoopFor(30);
  ASSERT_TRUE(edit.Focused());
  // Each key is sent as a real press and release to the form's window, then synced and given 30 ms
  // to be handled.
  const auto key = [&](guint keyval, GdkModifierType mods) {
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
      gdk_test_simulate_key(form.Window()->window, -1, -1, keyval, mods, type);
    gdk_display_sync(gdk_display_get_default());
    RunLoopFor(30);
  };
  key(GDK_KEY_5, GdkModifierType(0));
  key(GDK_KEY_F10, GDK_SHIFT_MASK);
  key(GDK_KEY_Return, GdkModifierType(0));
  // The form sees all three keys. The edit sees 5 and Enter but not F10, which the form set to 0,
  // and the digit still reaches the text.
  EXPECT_EQ(formKeys, (std::vector<int>{53, 1121, 13}));
  EXPECT_EQ(editKeys, (std::vector<int>{53, 13}));
  EXPECT_EQ(edit.Text(), "5");
  edit.SetText("47.176.870");
  edit.SelectAll();
  int start = -1, end = -1;
  ASSERT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(edit.Widget()), &start, &end));
  // SelectAll spans all ten characters of "47.176.870".
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 10);
}

// ---- Drop-downs

class ComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.Show();
    ASSERT_TRUE(test::WaitMapped(form.Window()));
  }
  static void SendKey(GtkWidget* widget, guint keyval) {
    // The event goes straight to gtk_widget_event, so it reaches the widget without X or keyboard
    // focus. The extra window reference is released by gdk_event_free.
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(widget->window));
    event->key.keyval = keyval;
    event->key.send_event = TRUE;
    gtk_widget_event(widget, event);
    gdk_event_free(event);
  }
  static void SendWheel(GtkWidget* widget, GdkScrollDirection direction) {
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(widget->window));
    event->scroll.direction = direction;
    event->scroll.send_event = TRUE;
    gtk_widget_event(widget, event);
    gdk_event_free(event);
  }
  TForm form{300, 200, 16};
};

TEST_F(ComboTest, EnterArrivesAsThirteenFromBothEnterKeys) {
  TComboBox box(form, TComboStyle::DropDown);
  box.SetBounds(10, 10, 140, 32);
  std::vector<int> keys;
  box.OnKeyDown = [&](int& key, unsigned) { keys.push_back(key); };
  for (guint k :
       {guint{GDK_KEY_Return}, guint{GDK_KEY_KP_Enter}, guint{GDK_KEY_a}, guint{GDK_KEY_Down}})
    SendKey(box.Entry(), k);
  // Return and keypad Enter both give 13, 'a' gives 'A' (65) and Down gives 40.
  EXPECT_EQ(keys, (std::vector<int>{13, 13, 'A', 40}));
}

TEST_F(ComboTest, SelectReportsOnlyAnItemChosenFromTheList) {
  TComboBox box(form, TComboStyle::DropDown);
  box.SetBounds(10, 10, 140, 32);
  int selects = 0;
  box.OnSelect = [&] { ++selects; };
  // None of these calls picks from the list, so OnSelect must stay silent through all of them: the
  // empty first item, the typed text, SetItemIndex and ItemsClear.
  box.ItemsAdd("");
  box.ItemsAdd("q0");
  box.ItemsAdd("q1");
  box.SetText("typed");
  box.SetItemIndex(1);
  box.ItemsClear();
  box.ItemsAdd("q0");
  box.ItemsAdd("q1");
  EXPECT_EQ(selects, 0);
  EXPECT_EQ(box.Text(), "q0");                               // items cleared: the text stays
  gtk_combo_box_set_active(GTK_COMBO_BOX(box.Widget()), 1);  // what the list does on a choice
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(box.Text(), "q1");
}

TEST_F(ComboTest, ADropDownListShowsOnlyItsItems) {
  TComboBox box(form, TComboStyle::DropDownList);
  box.SetBounds(10, 10, 44, 29);
  for (const char* s : {">", "<", "-"}) box.ItemsAdd(s);
  // In a drop-down list the text must name an item. "<" selects index 1, while "x" matches none
  // and clears both the index and the text.
  box.SetText("<");
  EXPECT_EQ(box.ItemIndex(), 1);
  EXPECT_EQ(box.Text(), "<");
  box.SetText("x");
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(box.Text(), "");
  EXPECT_EQ(box.ItemCount(), 3);
  EXPECT_EQ(box.Item(2), "-");
}

TEST_F(ComboTest, AHandledWheelLeavesTheChoiceAlone) {
  struct TCase {
    bool Handle;
    GdkScrollDirection Direction;
    int Delta, IndexAfter;
  };
  // A handled wheel keeps index 1 in either direction, while an unhandled wheel-down moves to item
  // 2. Down reports −120 and up reports +120.
  for (const TCase& c : {TCase{true, GDK_SCROLL_DOWN, -120, 1}, TCase{true, GDK_SCROLL_UP, 120, 1},
                         TCase{false, GDK_SCROLL_DOWN, -120, 2}}) {
    SCOPED_TRACE(c.Delta);
    TComboBox box(form, TComboStyle::DropDownList);
    box.SetBounds(10, 10, 60, 29);
    for (const char* s : {"0", "1", "2"}) box.ItemsAdd(s);
    box.SetItemIndex(1);
    RunLoopFor(20);
    int delta = 0;
    // handled comes from the case; true must stop the box from changing its choice.
    box.OnMouseWheel = [&](unsigned, int d, int, int, bool& handled) {
      delta = d;
      handled = c.Handle;
    };
    SendWheel(box.Widget(), c.Direction);
    EXPECT_EQ(delta, c.Delta);
    EXPECT_EQ(box.ItemIndex(), c.IndexAfter);
  }
}

TEST_F(ComboTest, FocusMovingBetweenBoxesReportsExitThenEnter) {
  TComboBox a(form, TComboStyle::DropDown), b(form, TComboStyle::DropDown);
  a.SetBounds(10, 10, 100, 32);
  b.SetBounds(10, 50, 100, 32);
  std::vector<std::string> events;
  a.OnEnter = [&] { events.push_back("a+"); };
  a.OnExit = [&] { events.push_back("a-"); };
  b.OnEnter = [&] { events.push_back("b+"); };
  b.OnExit = [&] { events.push_back("b-"); };
  // No window manager gives the window the keyboard: take it.
  gtk_window_present(GTK_WINDOW(form.Window()));
  ASSERT_TRUE(
      RunLoopUntil([&] { return gtk_window_has_toplevel_focus(GTK_WINDOW(form.Window())); }, 3000));
  // Events from the window gaining focus are dropped, so only the moves below are compared.
  events.clear();
  a.SetFocus();
  RunLoopFor(20);
  b.SetFocus();
  RunLoopFor(20);
  EXPECT_TRUE(b.Focused());
  EXPECT_FALSE(a.Focused());
  // a reports its exit before b reports its entry, and b never exits, giving a+, a−, b+.
  EXPECT_EQ(events, (std::vector<std::string>{"a+", "a-", "b+"}));
}

// ---- Scroll boxes

TEST(ScrollBox, ScrollsByPixelsWithinItsRange) {
  TForm form(300, 200);
  TScrollBox box(form);
  box.SetBounds(0, 0, 200, 100);
  // Content 1000 high in a box 100 high leaves room to scroll. 180 wide fits within the box width,
  // so X stays 0.
  box.SetContentSize(180, 1000);
  form.Show();
  ASSERT_TRUE(test::WaitMapped(form.Window()));
  // A negative dy scrolls down, so −10 moves ScrollY from 0 to 10.
  box.ScrollBy(0, -10);
  EXPECT_EQ(box.ScrollY(), 10);
  // +25 from 10 would pass the top, so ScrollY is clamped to 0.
  box.ScrollBy(0, 25);
  EXPECT_EQ(box.ScrollY(), 0);
  // −5000 is clamped to the bottom, which is the vertical adjustment's upper bound minus its page
  // size.
  box.ScrollBy(0, -5000);
  GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(box.ScrolledWindow()));
  EXPECT_EQ(box.ScrollY(), static_cast<int>(v->upper - v->page_size));
  EXPECT_EQ(box.ScrollX(), 0);
}

// ---- The general error report

TEST(Application, AFailureLeavingAHandlerIsReportedInAMessageBox) {
  test::TScriptedDialogs dialogs;
  // One answer is scripted; a second message box would throw from TScriptedDialogs.
  dialogs.MessageAnswers = {IDOK};
  Application().SetDialogs(&dialogs);
  TForm form(300, 200);
  TButton button(form);
  bool after = false;
  button.OnClick = [&] {
    throw std::runtime_error("Impossibile aprire il file prova.mdt");
    after = true;
  };
  // The exception must not reach the test: the application catches it and shows an "Errore" box
  // with OK and the error icon. The line after the throw never runs.
  button.Click();
  // The dialogs are reset before the checks, so a failing ASSERT does not leave the stack-local
  // object installed.
  Application().SetDialogs(nullptr);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "Impossibile aprire il file prova.mdt");
  EXPECT_EQ(dialogs.Messages[0].Caption, "Errore");
  EXPECT_EQ(dialogs.Messages[0].Flags, MB_OK | MB_ICONERROR);
  EXPECT_FALSE(after);
}

// ---- The GTK dialogs, answered from inside their own modal loop

GtkWidget* VisibleDialogOfType(GType type) {
  // Walks all top-level windows and returns the last visible one of the type, or null.
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l != nullptr; l = l->next)
    if (G_TYPE_CHECK_INSTANCE_TYPE(l->data, type) && GTK_WIDGET_VISIBLE(GTK_WIDGET(l->data)))
      found = GTK_WIDGET(l->data);
  g_list_free(all);
  return found;
}

// Button captions from left to right as shown.
void CollectButtonLabels(GtkWidget* widget, gpointer labels) {
  if (GTK_IS_BUTTON(widget)) {
    auto& list = *static_cast<std::vector<std::pair<int, std::string>>*>(labels);
    // Each button is paired with its x position, so sorting gives left-to-right order. Containers
    // are searched recursively.
    list.emplace_back(widget->allocation.x, gtk_button_get_label(GTK_BUTTON(widget)));
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), CollectButtonLabels, labels);
  }
}

struct TSeenDialog {
  std::string Title, Text;
  std::vector<std::string> Buttons;
  GtkMessageType Type = GTK_MESSAGE_OTHER;
};

TEST(GtkDialogs, MessageBoxHonoursButtonsIconAndDefaultButton) {
  struct TCase {
    int Flags;
    bool PressDefault;  // else the box is closed
    std::vector<std::string> Buttons;
    GtkMessageType Type;
    int Expected;
  };
  // MB_DEFBUTTON2 makes No the default, so pressing the default answers IDNO; otherwise Yes is the
  // default. Closing the box answers IDNO for Yes/No and IDOK for a lone OK. Both MB_ICONSTOP and
  // MB_ICONERROR show an error dialog.
  const TCase cases[] = {
      {MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2, true, {"_Sì", "_No"}, GTK_MESSAGE_ERROR, IDNO},
      {MB_YESNO, true, {"_Sì", "_No"}, GTK_MESSAGE_OTHER, IDYES},
      {MB_YESNO, false, {"_Sì", "_No"}, GTK_MESSAGE_OTHER, IDNO},
      {MB_OK | MB_ICONERROR, true, {"_OK"}, GTK_MESSAGE_ERROR, IDOK},
      {MB_OK, false, {"_OK"}, GTK_MESSAGE_OTHER, IDOK},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Flags);
    TSeenDialog seen;
    struct TScript {
      TSeenDialog* Seen;
      bool PressDefault;
    } script{&seen, c.PressDefault};
    // MessageBox runs its own modal loop, so the script is a timer. It polls every 50 ms until the
    // dialog is visible, records what it shows, answers it, then returns FALSE to remove itself.
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
          auto* s = static_cast<TScript*>(data);
          GtkWidget* dialog = VisibleDialogOfType(GTK_TYPE_MESSAGE_DIALOG);
          if (dialog == nullptr) return TRUE;
          s->Seen->Title = gtk_window_get_title(GTK_WINDOW(dialog));
          gchar* text = nullptr;
          // The text and message type are read as object properties; the text is a copy that is
          // freed below.
          g_object_get(dialog, "text", &text, "message-type", &s->Seen->Type, nullptr);
          s->Seen->Text = text != nullptr ? text : "";
          g_free(text);
          std::vector<std::pair<int, std::string>> buttons;
          CollectButtonLabels(GTK_DIALOG(dialog)->action_area, &buttons);
          std::sort(buttons.begin(), buttons.end());
          for (auto& b : buttons) s->Seen->Buttons.push_back(b.second);
          if (s->PressDefault)
            gtk_window_activate_default(GTK_WINDOW(dialog));
          else
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
          return FALSE;
        },
        &script);
    TGtkDialogs dialogs;
    const int answer = dialogs.MessageBox(
        "Vuoi cancellare il programma e i dati?\r\nSe non li hai salvati andranno persi!",
        "Pulizia", c.Flags);
    EXPECT_EQ(answer, c.Expected);
    EXPECT_EQ(seen.Title, "Pulizia");
    // The \r\n in the message shows on screen as a single \n.
    EXPECT_EQ(seen.Text,
              "Vuoi cancellare il programma e i dati?\nSe non li hai salvati andranno persi!");
    EXPECT_EQ(seen.Buttons, c.Buttons);
    EXPECT_EQ(seen.Type, c.Type);
  }
}

TEST(GtkDialogs, SaveDialogStartsInTheCurrentFolderWithTheFilterAndAddsTheExtension) {
  struct TSeen {
    std::string Folder, Filter;
    bool Looked = false;
  } seen;
  // The chooser reads its folder in the background and may turn an answer down meanwhile:
  // look once it knows the folder, and answer until it has closed.
  const guint script = g_timeout_add(
      100,
      [](gpointer data) -> gboolean {
        GtkWidget* dialog = VisibleDialogOfType(GTK_TYPE_FILE_CHOOSER_DIALOG);
        if (dialog == nullptr) return TRUE;
        auto* s = static_cast<TSeen*>(data);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        if (!s->Looked) {
          gchar* folder = gtk_file_chooser_get_current_folder(chooser);
          if (folder == nullptr) return TRUE;  // still on its way to the folder
          s->Looked = true;
          s->Folder = folder;
          g_free(folder);
          if (GtkFileFilter* f = gtk_file_chooser_get_filter(chooser))
            s->Filter = gtk_file_filter_get_name(f);
          gtk_file_chooser_set_current_name(chooser, "prova");
        }
        // Returning TRUE keeps this timer alive after the dialog closes, so it is removed by hand
        // once SaveFile returns.
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        return TRUE;
      },
      &seen);
  TGtkDialogs dialogs;
  TFileDialogOptions options;
  options.FilterName = "Programma MdT";
  options.FilterPattern = "*.mdt";
  // DefaultExt turns the typed name "prova" into prova.mdt in the chosen folder.
  options.DefaultExt = ".mdt";
  const auto chosen = dialogs.SaveFile(options);
  g_source_remove(script);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The chooser must open on the process's current directory.
  EXPECT_EQ(seen.Folder, cwd);
  EXPECT_EQ(seen.Filter, "Programma MdT");
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, std::string(cwd) + "/prova.mdt");
}

TEST(GtkDialogs, MessageTextTurnsCarriageReturnsIntoLineBreaks) {
  // Both \r\n and a lone \r become one \n. \n followed by \r\n gives two line breaks.
  EXPECT_EQ(MessageText("a\r\nb"), "a\nb");
  EXPECT_EQ(MessageText("a\rb\nc"), "a\nb\nc");
  EXPECT_EQ(MessageText("a\n\r\nb"), "a\n\nb");
}

}  // namespace
}  // namespace nastro::ui
