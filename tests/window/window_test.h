// The fixture of the window tests: a real main window with dialogs answered by script,
// created for each test and destroyed after it.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "main_window_probe.h"
#include "ui/toolkit/application.h"
#include "ui_test_support.h"

namespace nastro::ui::test {

// A cell surface of the window as a test sees it: SetText is the user typing the text, which
// the session hears of as it does from the keyboard; everything else is the surface's own.
class TCells {
 public:
  using TTyped = std::function<void(int cell, const std::string& text)>;
  TCells(TCellSurface& surface, TTyped typed) : FSurface(surface), FTyped(std::move(typed)) {}
  operator TCellSurface&() const { return FSurface; }
  void SetText(int cell, const std::string& text) const {
    FSurface.SetText(cell, text);
    if (cell >= 0 && cell < FSurface.Count()) FTyped(cell, text);
  }
  const std::string& Text(int cell) const { return FSurface.Text(cell); }
  int Count() const { return FSurface.Count(); }
  std::pair<int64_t, int64_t> Colors(int cell) const { return FSurface.Colors(cell); }
  TItems Items(int cell) const { return FSurface.Items(cell); }
  int FocusedCell() const { return FSurface.FocusedCell(); }
  void SetFocus(int cell) const { FSurface.SetFocus(cell); }
  void ScrollBy(int dx, int dy) const { FSurface.ScrollBy(dx, dy); }
  TCellRect View() const { return FSurface.View(); }
  GtkWidget* WidgetOf(int cell) const { return FSurface.WidgetOf(cell); }
  int BoundCount() const { return FSurface.BoundCount(); }

 private:
  TCellSurface& FSurface;
  TTyped FTyped;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application().SetDialogs(&dialogs);
    frm = std::make_unique<TfrmMain>(dialogs);
  }
  void TearDown() override {
    frm.reset();
    Application().SetDialogs(nullptr);
    RunLoopFor(10);
  }
  // Shows the window and waits for its first layout, 300 ms after creation.
  void ShowLaidOut() {
    frm->Show();
    ASSERT_TRUE(WaitMapped(frm->Window()));
    ASSERT_TRUE(RunLoopUntil([&] { return !frm->tmrResize.Enabled(); }, 3000));
  }

  // Hides the splash and hands the window the X input focus (no window manager runs), so
  // that real key events reach it.
  void TakeFocus() {
    frm->frmSplash().Hide();
    gdk_window_focus(frm->Window()->window, GDK_CURRENT_TIME);
    ASSERT_TRUE(
        RunLoopUntil([&] { return gtk_window_is_active(GTK_WINDOW(frm->Window())); }, 10000));
    Settle();
  }
  void Settle() {
    gdk_display_sync(gdk_display_get_default());
    RunLoopFor(30);
  }
  // A real key press and release through the X server, to whatever holds the focus.
  void Key(guint keyval, GdkModifierType mods = GdkModifierType(0)) {
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
      gdk_test_simulate_key(frm->Window()->window, -1, -1, keyval, mods, type);
    Settle();
  }
  // A press and release of a mouse button (4 and 5: the wheel) at (x, y) of a widget, in its
  // own coordinates.
  void Press(GtkWidget* w, int x, int y, guint button) {
    if (!gtk_widget_get_has_window(w)) x += w->allocation.x, y += w->allocation.y;
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE})
      gdk_test_simulate_button(w->window, x, y, button, GdkModifierType(0), type);
    Settle();
  }
  void PressMiddle(GtkWidget* w, guint button) {
    Press(w, w->allocation.width / 2, w->allocation.height / 2, button);
  }
  // Focuses a cell and replaces its text as typing would.
  void TypeInto(TCellSurface& s, int cell, const std::string& text) {
    s.SetFocus(cell);
    Settle();
    gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(s.WidgetOf(cell)))), text.c_str());
    Settle();
  }

  TMachine& Machine() { return TfrmMainProbe::Machine(*frm); }
  TSession& Session() { return TfrmMainProbe::Session(*frm); }
  TCells Grid() {
    return {TfrmMainProbe::ProgramCells(*frm), [this](int cell, const std::string& text) {
              Session().TypeProgramText(cell / kProgramColumns, cell % kProgramColumns, text);
            }};
  }
  TCells Strip() {
    return {TfrmMainProbe::InputCells(*frm),
            [this](int cell, const std::string& text) { Session().TypeStripText(cell, text); }};
  }

  TScriptedDialogs dialogs;
  std::unique_ptr<TfrmMain> frm;
};

}  // namespace nastro::ui::test
