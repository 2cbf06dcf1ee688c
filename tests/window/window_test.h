// The fixture of the window tests: a real main window with dialogs answered by script,
// created for each test and destroyed after it.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "main_window_probe.h"
#include "ui/toolkit/application.h"
#include "ui_test_support.h"

namespace nastro::ui::test {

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
  TCellSurface& Grid() { return TfrmMainProbe::ProgramCells(*frm); }
  TCellSurface& Strip() { return TfrmMainProbe::InputCells(*frm); }

  TScriptedDialogs dialogs;
  std::unique_ptr<TfrmMain> frm;
};

}  // namespace nastro::ui::test
