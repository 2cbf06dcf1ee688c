// The main window as a user meets it: controls, fonts and colours after start-up, the
// layout at several sizes, the resize timer, closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "main_window_probe.h"
#include "ui/toolkit/application.h"
#include "ui/toolkit/timer.h"
#include "ui_test_support.h"
#include "window_test.h"

namespace nastro::ui {
namespace {

using test::NowMs;
using test::RunLoopFor;
using test::RunLoopUntil;

// Fixture for the main window's looks, layout and lifetime.
class MainWindowTest : public test::WindowTest {
 protected:
  // Shows the window and waits for the first layout, 300 ms after creation.
  void ShowAndSettle() {
    frm->Show();
    // The window is mapped first, then the pending first layout (tmrResize) is awaited, then 30 ms
    // more lets any queued redraws run.
    ASSERT_TRUE(test::WaitMapped(frm->Window()));
    ASSERT_TRUE(RunLoopUntil([&] { return !frm->tmrResize.Enabled(); }, 3000));
    RunLoopFor(30);
  }
  // Asks for a client size and waits until the window has it and has been laid out.
  bool ResizeTo(int width, int height, int expectWidth, int expectHeight) {
    // The asked size and the expected size can differ: asking for 600×300 yields the minimum of
    // 840×477.
    frm->SetClientSize(width, height);
    const bool done = RunLoopUntil(
        [&] {
          return frm->ClientWidth() == expectWidth && frm->ClientHeight() == expectHeight &&
                 !frm->tmrResize.Enabled();
        },
        3000);
    // Lets the redraws that follow the layout finish before the caller reads positions.
    RunLoopFor(30);
    return done;
  }
  static bool FontIsPixels(const TControl& c, int pixels) {
    const PangoFontDescription* f = c.ShownFont();
    // Pango stores sizes in PANGO_SCALE units and marks pixel sizes as absolute, so 16 pixels must
    // read as absolute and equal to 16 * PANGO_SCALE.
    return f != nullptr && pango_font_description_get_size_is_absolute(f) &&
           pango_font_description_get_size(f) == pixels * PANGO_SCALE;
  }
};

TEST_F(MainWindowTest, ControlsStandAtTheirDesignPlacesWithTheirCaptions) {
  EXPECT_EQ(frm->Caption(), "Turing Machine Simulator — Nastro");
  EXPECT_EQ(frm->ClientWidth(), 840);
  EXPECT_EQ(frm->ClientHeight(), 613);
  EXPECT_EQ(frm->MinWidth(), 840);
  EXPECT_EQ(frm->MinHeight(), 477);
  // The icon must be 32×32 and carry an alpha channel.
  GdkPixbuf* icon = gtk_window_get_icon(GTK_WINDOW(frm->Window()));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 32);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
  struct TCase {
    const TButton& Button;
    const char* Caption;
    int Left, Top;
  };
  // The right-hand column and the grid headers already stand where the layout run by the
  // grid's creation put them.
  const TCase buttons[] = {
      {frm->btnReset, "Reset", 16, 12},
      {frm->btnStep, "Passo", 148, 12},
      {frm->btnStart, "Avvia", 272, 12},
      {frm->btnStop, "Ferma", 396, 12},
      {frm->btnHelp, "Informazioni", 710, 12},
      {frm->btnLoadProgram, "Carica", 16, 52},
      {frm->btnSaveProgram, "Memorizza", 140, 52},
      {frm->btnAzzeraProgram, "Pulisci", 396, 52},
      {frm->btnInsertProgram, "Inserisci", 710, 108},
      {frm->btnAppendProgram, "Aggiungi", 710, 144},
      {frm->btnMoveUpProgram, "Muovi su", 710, 180},
      {frm->btnMoveDownProgram, "Muovi giù", 710, 216},
      {frm->btnDeleteProgram, "Cancella", 710, 252},
      {frm->btnLoadInput, "Carica", 16, 389},
      {frm->btnSaveInput, "Memorizza", 140, 389},
      {frm->btnTrasferisci, "Scrivi nastro", 276, 389},
      {frm->btnInsertSymbol, "Inserisci", 412, 389},
      {frm->btnDeleteSymbol, "Cancella", 536, 389},
  };
  // Every button listed is 120×32 with a 16-pixel font; only the positions differ.
  for (const TCase& c : buttons) {
    SCOPED_TRACE(c.Caption);
    EXPECT_EQ(c.Button.Caption(), c.Caption);
    EXPECT_EQ(c.Button.Left(), c.Left);
    EXPECT_EQ(c.Button.Top(), c.Top);
    EXPECT_EQ(c.Button.Width(), 120);
    EXPECT_EQ(c.Button.Height(), 32);
    EXPECT_TRUE(FontIsPixels(c.Button, 16));
  }
  struct TLabelCase {
    const TLabel& Label;
    const char* Caption;
    int Left, Top;
  };
  const TLabelCase labels[] = {
      {frm->Label1, "Velocità", 520, 0},
      {frm->lblGridP1, "Stato corrente", 23, 88},
      {frm->lblGridP2, "Simbolo letto", 153, 88},
      {frm->lblGridP3, "Stato futuro", 291, 88},
      {frm->lblGridP4, "Simbolo scritto", 421, 88},
      {frm->lblGridP5, "Movimento", 559, 88},
      {frm->Label6, "Stato iniziale", 20, 357},
  };
  for (const TLabelCase& c : labels) {
    SCOPED_TRACE(c.Caption);
    EXPECT_EQ(c.Label.Caption(), c.Caption);
    EXPECT_EQ(c.Label.Left(), c.Left);
    EXPECT_EQ(c.Label.Top(), c.Top);
  }
  // The speed caption is the one small label, at 9 pixels.
  EXPECT_TRUE(FontIsPixels(frm->Label1, 9));
  EXPECT_TRUE(FontIsPixels(frm->lblGridP1, 16));
  EXPECT_EQ(frm->btnReset.Hint(), "Resetta la MdT riportandola alle condizioni iniziali");
  EXPECT_EQ(frm->cmbSpeed.Hint(), "Velocità di esecuzione automatica");
}

TEST_F(MainWindowTest, StartsWithTheMachinesStartingValuesShown) {
  TMachine& m = TfrmMainProbe::Machine(*frm);
  EXPECT_EQ(m.HeadPos(), 0);
  EXPECT_EQ(m.CurrentState(), "");
  EXPECT_EQ(Session().InitialState(), "");
  EXPECT_FALSE(m.FFastMode);
  // A fresh machine knows only the blank as a symbol and as a state.
  EXPECT_EQ(m.Symbols(), std::vector<std::string>{""});
  EXPECT_EQ(m.States(), std::vector<std::string>{""});
  EXPECT_TRUE(m.Rules().empty());
  EXPECT_EQ(m.WorkCell(0), "");
  // Checks the far end of both tapes as well as cell 0.
  EXPECT_EQ(m.WorkCell(TapeLength - 1), "");
  EXPECT_EQ(m.InputCell(TapeLength - 1), "");

  EXPECT_EQ(frm->lblState.Caption(), "");
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_TRUE(frm->lblState.Opaque());
  EXPECT_EQ(frm->lblState.Alignment(), TAlignment::Centre);
  EXPECT_TRUE(FontIsPixels(frm->lblState, 40));
  EXPECT_EQ(frm->shpRun.BrushColor(), clStopped);

  EXPECT_EQ(frm->cmbSpeed.Style(), TComboStyle::DropDownList);
  ASSERT_EQ(frm->cmbSpeed.ItemCount(), 7);
  // The speed items are the texts "0" to "6", and item "1" is selected at start.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(frm->cmbSpeed.Item(i), std::to_string(i));
  EXPECT_EQ(frm->cmbSpeed.Text(), "1");
  // The speed box keeps the desktop's own font, not the window's 16 pixels.
  EXPECT_FALSE(FontIsPixels(frm->cmbSpeed, 16));

  // Unlike the speed box, the initial-state box accepts typed text.
  EXPECT_EQ(frm->cmbInitialState.Style(), TComboStyle::DropDown);
  EXPECT_EQ(frm->cmbInitialState.Text(), "");
  EXPECT_EQ(frm->cmbInitialState.Height(), 32);
  EXPECT_TRUE(FontIsPixels(frm->cmbInitialState, 16));

  EXPECT_FALSE(frm->tmrClock.Enabled());
  EXPECT_FALSE(frm->tmrSplash.Enabled());
  EXPECT_EQ(frm->tmrSplash.Interval(), 3000);
  // The first layout is still pending at start, 300 ms after creation (see ShowAndSettle).
  EXPECT_TRUE(frm->tmrResize.Enabled());
  EXPECT_EQ(frm->tmrResize.Interval(), 300);
  EXPECT_EQ(frm->dlgLoad.InitialDir, ".");
  EXPECT_EQ(frm->dlgSave.InitialDir, ".");
  EXPECT_FALSE(frm->frmSplash().Visible());
}

TEST_F(MainWindowTest, ShowsTheStateLabelAndTheIndicatorInTheirColours) {
  ShowAndSettle();
  // The splash is hidden before pixels are sampled.
  frm->frmSplash().Hide();  // it stands in front of the window's middle
  RunLoopFor(50);
  GtkWidget* w = frm->Window();
  const TLabel& state = frm->lblState;
  // One sample near the label's corner and one in its middle, so the background colour is checked
  // across the label and not only at one point.
  EXPECT_EQ(test::ScreenPixel(w, state.Left() + 5, state.Top() + 5), clLightYellow);
  EXPECT_EQ(test::ScreenPixel(w, state.Left() + state.Width() / 2, state.Top() + 27),
            clLightYellow);
  const TShape& run = frm->shpRun;
  EXPECT_EQ(test::ScreenPixel(w, run.Left() + 10, run.Top() + 10), clStopped);
}

TEST_F(MainWindowTest, TabOrderFollowsTheCommands) {
  GList* chain = nullptr;
  // GTK returns TRUE here only when a focus chain was set explicitly. The list is freed below, but
  // not the widgets in it.
  ASSERT_TRUE(gtk_container_get_focus_chain(GTK_CONTAINER(frm->Client()), &chain));
  std::vector<GtkWidget*> got;
  for (GList* l = chain; l != nullptr; l = l->next) got.push_back(GTK_WIDGET(l->data));
  g_list_free(chain);
  // The controls added to the first design stand beside the ones they work with, before the
  // grid, whose cells Tab walks one by one and never leaves.
  const std::vector<GtkWidget*> expected = {
      frm->btnReset.Widget(),         frm->btnStep.Widget(),
      frm->btnStart.Widget(),         frm->btnStop.Widget(),
      frm->btnBack.Widget(),          frm->cmbSpeed.Widget(),
      frm->edtGoToStep.Widget(),      frm->btnHelp.Widget(),
      frm->btnLoadProgram.Widget(),   frm->btnSaveProgram.Widget(),
      frm->btnAzzeraProgram.Widget(), frm->btnCheck.Widget(),
      frm->btnDiagram.Widget(),       frm->btnStoria.Widget(),
      frm->btnInsertProgram.Widget(), frm->btnAppendProgram.Widget(),
      frm->btnMoveUpProgram.Widget(), frm->btnMoveDownProgram.Widget(),
      frm->btnDeleteProgram.Widget(), frm->cmbInitialState.Widget(),
      frm->sbProgram.Widget(),        frm->sbInput.Widget(),
      frm->btnLoadInput.Widget(),     frm->btnSaveInput.Widget(),
      frm->btnTrasferisci.Widget(),   frm->btnInsertSymbol.Widget(),
      frm->btnDeleteSymbol.Widget(),
  };
  EXPECT_EQ(got, expected);
}

TEST_F(MainWindowTest, RunButtonsNameTheirKeysInAShownHint) {
  // Each run button must have a tooltip that mentions a function key.
  for (const TButton* b : {&frm->btnStep, &frm->btnStart, &frm->btnStop, &frm->btnBack}) {
    SCOPED_TRACE(b->Caption());
    EXPECT_TRUE(gtk_widget_get_has_tooltip(b->Widget()));
    EXPECT_NE(b->Hint().find("F"), std::string::npos);
  }
  EXPECT_EQ(frm->btnStep.Hint(), "Avanza di un passo (F10)");
  EXPECT_EQ(frm->btnStart.Hint(), "Avvia l'esecuzione automatica (F5)");
  EXPECT_EQ(frm->btnStop.Hint(), "Ferma l'esecuzione automatica (Maiusc+F5)");
}

// Long numbers are read whole: the counter's last digits do not slide under the explanation,
// and "Vai al passo" shows a step of thirteen characters without scrolling it.
TEST_F(MainWindowTest, LongStepNumbersShowWhole) {
  ShowAndSettle();
  frm->lblSteps.SetCaption("Passi: 999.999.999.999");
  frm->edtGoToStep.SetText("1.073.741.821");
  RunLoopFor(30);
  int width = 0, height = 0;
  // Measures the text as actually laid out, not the label's set size.
  pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(frm->lblSteps.Label())), &width,
                              &height);
  // The text must end before the explanation label starts and within the step label's own width.
  EXPECT_LE(frm->lblSteps.Left() + width, frm->lblReason.Left());
  EXPECT_LE(frm->lblSteps.Left() + width, frm->lblSteps.Left() + frm->lblSteps.Width());
  GtkEntry* entry = GTK_ENTRY(frm->edtGoToStep.Widget());
  pango_layout_get_pixel_size(gtk_entry_get_layout(entry), &width, &height);
  GtkAllocation box;
  gtk_widget_get_allocation(frm->edtGoToStep.Widget(), &box);
  // The frame and the inner border take a few pixels on each side.
  EXPECT_LE(width + 10, box.width);
}

TEST_F(MainWindowTest, LayoutFollowsTheClientWidth) {
  struct TCase {
    const char* Name;
    int AskWidth, AskHeight;  // 0: the design size, no resize
    int Width, Height;
    int InsertLeft, ProgramWidth, Column;
    int HeaderLefts[5];
    int InputWidth, InputCell, InitialTop;
    int ProgramHeight, StateTop, StateWidth;
  };
  // clang-format off
  const TCase cases[] = {
      {"design size", 0, 0, 840, 613,
       710, 682, 128, {23, 153, 291, 421, 559}, 804, 76, 351, 238, 477, 807},
      {"wider and higher", 1200, 800, 1200, 800,
       1070, 1042, 200, {23, 225, 435, 637, 847}, 1164, 110, 538, 425, 664, 1167},
      {"cells one short of their cap", 1175, 700, 1175, 700,
       1045, 1017, 195, {23, 220, 425, 622, 827}, 1139, 109, 438, 325, 564, 1142},
      {"cells at their cap", 1176, 700, 1176, 700,
       1046, 1018, 195, {23, 220, 425, 622, 827}, 1140, 110, 438, 325, 564, 1143},
      {"smaller than the minimum", 600, 300, 840, 477,
       710, 682, 128, {23, 153, 291, 421, 559}, 804, 76, 215, 102, 341, 807},
  };
  // clang-format on
  ShowAndSettle();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.AskWidth != 0) {
      ASSERT_TRUE(ResizeTo(c.AskWidth, c.AskHeight, c.Width, c.Height));
    }
    EXPECT_EQ(frm->btnInsertProgram.Left(), c.InsertLeft);
    for (const TButton* b : {&frm->btnAppendProgram, &frm->btnMoveUpProgram,
                             &frm->btnMoveDownProgram, &frm->btnDeleteProgram, &frm->btnHelp})
      EXPECT_EQ(b->Left(), c.InsertLeft);
    EXPECT_EQ(frm->sbProgram.Width(), c.ProgramWidth);
    EXPECT_EQ(frm->sbProgram.Height(), c.ProgramHeight);
    EXPECT_EQ(TfrmMainProbe::ColumnWidth(*frm), c.Column);
    const TLabel* headers[] = {&frm->lblGridP1, &frm->lblGridP2, &frm->lblGridP3, &frm->lblGridP4,
                               &frm->lblGridP5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(headers[i]->Left(), c.HeaderLefts[i]) << "header " << i;
    EXPECT_EQ(frm->sbInput.Width(), c.InputWidth);
    EXPECT_EQ(TfrmMainProbe::InputCellWidth(*frm), c.InputCell);
    EXPECT_EQ(frm->cmbInitialState.Top(), c.InitialTop);
    EXPECT_EQ(frm->cmbInitialState.Height(), 32);
    EXPECT_EQ(frm->lblState.Top(), c.StateTop);
    EXPECT_EQ(frm->lblState.Width(), c.StateWidth);
    EXPECT_EQ(frm->imgTape.Width(), c.StateWidth);
    // The canvas width matching the label width shows that the tape picture was redrawn at the new
    // size.
    EXPECT_EQ(frm->imgTape.Canvas().Width(), c.StateWidth);  // the tape was redrawn
    EXPECT_EQ(frm->btnLoadInput.Top(), c.Height - 224);
    // What the screen shows is where the controls say they are.
    const GtkAllocation& insert = frm->btnInsertProgram.Widget()->allocation;
    EXPECT_EQ(insert.x, c.InsertLeft);
    EXPECT_EQ(insert.width, 120);
    EXPECT_EQ(frm->sbProgram.Widget()->allocation.width, c.ProgramWidth);
    EXPECT_EQ(frm->lblState.Widget()->allocation.y, c.StateTop);
    EXPECT_EQ(frm->lblState.Widget()->allocation.width, c.StateWidth);
  }
}

// The resize timer counts on a clock the test drives, so the spacing of the layouts is exact
// however busy the machine: a size change every 40 ms for 1.2 s, then nothing.
TEST_F(MainWindowTest, ResizeTimerLaysOutAtMostOncePer300msAndOnceAfterTheLastChange) {
  // The old window goes first, and the clock exists before the new window is made, so the new
  // window's timers count on that clock.
  frm.reset();
  TManualClock clock;
  frm = std::make_unique<TfrmMain>(dialogs);
  frm->Show();
  ASSERT_TRUE(test::WaitMapped(frm->Window()));
  // Advancing 300 ms runs the pending first layout.
  clock.Advance(300);  // the first layout
  ASSERT_FALSE(frm->tmrResize.Enabled());

  std::vector<int> imageWidthMismatches;
  int sizeChanges = 0;
  // The original handlers are kept and called first, so the counting wrappers below do not change
  // what the window does.
  auto formResize = frm->OnResize;
  frm->OnResize = [&] {
    formResize();
    ++sizeChanges;
    // The tape view follows every single change at once.
    if (frm->imgTape.Canvas().Width() != frm->ClientWidth() - 33)
      imageWidthMismatches.push_back(frm->ClientWidth());
  };
  std::vector<int64_t> layoutTimes;
  auto layout = frm->tmrResize.OnTimer;
  frm->tmrResize.OnTimer = [&] {
    layout();
    layoutTimes.push_back(clock.Now());
  };
  int width = 860;
  // Thirty widths, from 860 to 976 in steps of 4, one every 40 ms of the test's clock.
  for (int change = 0; change < 30; ++change, width += 4) {
    frm->SetClientSize(width, 613);
    ASSERT_TRUE(RunLoopUntil([&] { return frm->ClientWidth() == width; }, 10000));
    clock.Advance(40);
  }
  const int lastWidth = width - 4;
  // Long enough for the timer's last run after the final change.
  clock.Advance(1000);

  EXPECT_EQ(sizeChanges, 30);
  EXPECT_TRUE(imageWidthMismatches.empty());
  // Changes at 300, 340, ... 1460. Each layout comes 300 ms after the first change that found
  // the timer off (300, 620, 940, 1260); the last one follows the last change.
  EXPECT_EQ(layoutTimes, (std::vector<int64_t>{600, 920, 1240, 1560}));
  EXPECT_EQ(frm->ClientWidth(), lastWidth);
  // 976 − 130 = 846 and 976 − 36 = 940: the values the layout gives for the last width.
  EXPECT_EQ(frm->btnInsertProgram.Left(), lastWidth - 130);
  EXPECT_EQ(frm->sbInput.Width(), lastWidth - 36);
  frm.reset();  // its timers count on the clock
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheEventLoop) {
  ShowAndSettle();
  bool timedOut = false;
  g_idle_add(
      [](gpointer window) -> gboolean {
        // A delete event sent to the window does what closing it from the desktop does.
        GdkEvent* event = gdk_event_new(GDK_DELETE);
        // gdk_event_free releases the event's window, so a reference is taken for it.
        event->any.window = GDK_WINDOW(g_object_ref(GTK_WIDGET(window)->window));
        event->any.send_event = TRUE;
        gtk_main_do_event(event);
        gdk_event_free(event);
        return FALSE;
      },
      frm->Window());
  // If the close never ends the loop, this quits it after 5 seconds and sets the flag, so the test
  // fails instead of hanging.
  const guint guard = g_timeout_add(
      5000,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        gtk_main_quit();
        return FALSE;
      },
      &timedOut);
  Application().Run();
  // Removed when it did not fire, so it cannot run later and write to the flag after this test's
  // stack is gone.
  if (!timedOut) g_source_remove(guard);
  EXPECT_FALSE(timedOut);
  EXPECT_TRUE(TfrmMainProbe::Closing(*frm));
  EXPECT_FALSE(frm->Visible());
}

}  // namespace
}  // namespace nastro::ui
