// Ctrl+Tab and Ctrl+Shift+Tab: from group to group of controls. Tab walks the cells of the grid
// and of the strip (and the grid grows as it is walked), so Tab alone would never leave them.
#include <gdk/gdkkeysyms.h>

#include <vector>

#include "ui/logic/focus_groups.h"
#include "ui/toolkit/application.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

namespace {
bool Reachable(GtkWidget* w) {
  return w != nullptr && gtk_widget_get_can_focus(w) && gtk_widget_is_sensitive(w) &&
         gtk_widget_get_visible(w);
}
}  // namespace

std::vector<TControl*> TfrmMain::FocusGroupControls(TFocusGroup group) {
  switch (group) {
    case TFocusGroup::RunButtons:
      return {&btnReset, &btnStep, &btnStart, &btnStop, &btnBack, &cmbSpeed, &edtGoToStep};
    case TFocusGroup::Commands:
      return {&btnHelp,  &btnLoadProgram, &btnSaveProgram, &btnAzzeraProgram,
              &btnCheck, &btnDiagram,     &btnStoria};
    case TFocusGroup::Grid:
      return {&sbProgram};
    case TFocusGroup::RowButtons:
      return {&btnInsertProgram, &btnAppendProgram, &btnMoveUpProgram, &btnMoveDownProgram,
              &btnDeleteProgram};
    case TFocusGroup::InitialState:
      return {&cmbInitialState};
    case TFocusGroup::StripButtons:
      return {&btnLoadInput, &btnSaveInput, &btnTrasferisci, &btnInsertSymbol, &btnDeleteSymbol};
    case TFocusGroup::Strip:
      return {&sbInput};
  }
  return {};
}

// The group holding the keyboard focus; none when the focus is elsewhere (or nowhere).
bool TfrmMain::FocusedGroup(TFocusGroup& group) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(Window()));
  if (focus == nullptr) return false;
  for (int g = 0; g < kFocusGroups; ++g) {
    for (const TControl* c : FocusGroupControls(static_cast<TFocusGroup>(g))) {
      if (focus == c->Widget() || gtk_widget_is_ancestor(focus, c->Widget())) {
        group = static_cast<TFocusGroup>(g);
        return true;
      }
    }
  }
  return false;
}

bool TfrmMain::FocusIntoGroup(TFocusGroup group) {
  switch (group) {
    case TFocusGroup::Grid:
      FocusProgramCell(FCurrentRow, 0);
      return true;
    case TFocusGroup::Strip:
      FInputCells->SetFocus(FCurrentCell);
      return true;
    default:
      break;
  }
  for (TControl* c : FocusGroupControls(group)) {
    if (Reachable(c->FocusWidget())) {
      gtk_widget_grab_focus(c->FocusWidget());
      return true;
    }
  }
  return false;  // nothing in it takes the focus now
}

void TfrmMain::MoveFocusGroup(bool backwards) {
  TFocusGroup group = backwards ? TFocusGroup::RunButtons : TFocusGroup::Strip;
  FocusedGroup(group);
  for (int tries = 0; tries < kFocusGroups; ++tries) {
    group = NextFocusGroup(group, backwards);
    if (FocusIntoGroup(group)) return;
  }
}

gboolean TfrmMain::WindowKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* form = static_cast<TfrmMain*>(self);
  const bool tab = event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_KP_Tab ||
                   event->keyval == GDK_KEY_ISO_Left_Tab;
  if (!tab || (event->state & GDK_CONTROL_MASK) == 0 || form->Destroying()) return FALSE;
  const bool backwards =
      (event->state & GDK_SHIFT_MASK) != 0 || event->keyval == GDK_KEY_ISO_Left_Tab;
  Guarded([&] { form->MoveFocusGroup(backwards); });
  return TRUE;
}

}  // namespace nastro::ui
