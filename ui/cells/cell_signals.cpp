// The GTK signal handlers of the pooled combo boxes and of the surface's scrolled window.
#include <gdk/gdkkeysyms.h>

#include <string>
#include <utility>

#include "ui/cells/cell_surface_impl.h"
#include "ui/toolkit/gtk_helpers.h"

namespace nastro::ui {

gboolean TCellSurface::TImpl::IdleRebind(gpointer data) {
  auto* self = static_cast<TImpl*>(data);
  self->IdleId = 0;
  self->Rebind();
  return G_SOURCE_REMOVE;
}

void TCellSurface::TImpl::OnStyleSet(GtkWidget*, GtkStyle*, gpointer data) {
  auto* v = static_cast<TView*>(data);
  v->Owner->HookButton(v);
}

void TCellSurface::TImpl::OnTyped(GtkEditable* entry, gpointer data) {
  auto* v = static_cast<TView*>(data);
  TImpl* self = v->Owner;
  if (self->Quiet > 0 || v->Cell < 0) return;
  self->Model.SetText(v->Cell, gtk_entry_get_text(GTK_ENTRY(entry)));
  self->Typed(v->Cell);
}

void TCellSurface::TImpl::OnChosen(GtkComboBox* combo, gpointer data) {
  auto* v = static_cast<TView*>(data);
  TImpl* self = v->Owner;
  if (self->Quiet > 0 || v->Cell < 0) return;
  const int index = gtk_combo_box_get_active(combo);
  std::string text;
  if (index >= 0 && v->Shown && index < static_cast<int>(v->Shown->size())) {
    text = (*v->Shown)[index];
  }
  self->Model.SetText(v->Cell, std::move(text));
  self->Typed(v->Cell);
}

// The window's own focus leaving or coming back (another window, or the keyboard grab of an
// open drop-down) is not the user leaving or entering a cell: only a move of the focus between
// widgets of the window is reported.
bool TCellSurface::TImpl::WindowChanging(GtkWidget* w, bool comingIn) {
  GtkWidget* top = gtk_widget_get_toplevel(w);
  if (!GTK_IS_WINDOW(top) || (GTK_OBJECT_FLAGS(top) & GTK_IN_DESTRUCTION) != 0) return true;
  return !comingIn && !gtk_window_has_toplevel_focus(GTK_WINDOW(top));
}

gboolean TCellSurface::TImpl::OnFocusIn(GtkWidget* w, GdkEventFocus*, gpointer data) {
  auto* v = static_cast<TView*>(data);
  TImpl* self = v->Owner;
  if (self->Quiet > 0 || v->Cell < 0 || self->Dead || WindowChanging(w, true)) return FALSE;
  self->Enter(v->Cell);
  return FALSE;
}

gboolean TCellSurface::TImpl::OnFocusOut(GtkWidget* w, GdkEventFocus*, gpointer data) {
  auto* v = static_cast<TView*>(data);
  TImpl* self = v->Owner;
  if (self->Quiet > 0 || v->Cell < 0 || self->Dead || WindowChanging(w, false)) return FALSE;
  self->Exit(v->Cell);
  return FALSE;
}

gboolean TCellSurface::TImpl::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* v = static_cast<TView*>(data);
  TImpl* self = v->Owner;
  // A list cell takes no typing: a key that is one of its items (">", "<", "-") picks it.
  if (v->Kind == TCellKind::List && self->Quiet == 0 && v->Cell >= 0 && !self->Dead &&
      (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0) {
    const gunichar c = gdk_keyval_to_unicode(event->keyval);
    const TItems items = self->Model.Items(v->Cell);
    if (c > 32 && c < 127 && items != nullptr) {
      const std::string typed(1, static_cast<char>(c));
      for (const std::string& item : *items) {
        if (item != typed) continue;
        self->Model.SetText(v->Cell, item);
        self->ShowText(v);
        return TRUE;
      }
    }
  }
  int key = KeyCodeOf(event->keyval);
  if (self->Quiet > 0 || v->Cell < 0 || key == 0) return FALSE;
  const int cell = v->Cell;
  if (self->Cb.OnKeyDown) {
    self->Cb.OnKeyDown(cell, key);
    if (key == 0) return TRUE;
  }
  // Tab walks the cells in their order, also to those without a widget yet; from the first or
  // the last cell it leaves the surface as usual.
  if (key == 9 && (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0 && !self->Dead) {
    const bool back = (event->state & GDK_SHIFT_MASK) != 0 || event->keyval == GDK_KEY_ISO_Left_Tab;
    const int next = back ? cell - 1 : cell + 1;
    if (next >= 0 && next < self->Model.Count()) {
      self->Focus(next);
      return TRUE;
    }
  }
  return FALSE;
}

gboolean TCellSurface::TImpl::OnCellScroll(GtkWidget* combo, GdkEventScroll* event, gpointer data) {
  auto* v = static_cast<TView*>(data);
  TImpl* self = v->Owner;
  if (v->Cell < 0) return FALSE;
  const int delta = WheelDelta(event);
  if (delta == 0) {
    // A sideways wheel scrolls the view, not the cell's value.
    g_signal_stop_emission_by_name(combo, "scroll-event");
    return FALSE;
  }
  const int cell = v->Cell;
  bool handled = false;
  if (self->Cb.OnMouseWheel) self->Cb.OnMouseWheel(cell, delta, handled);
  if (handled || v->Cell != cell) return TRUE;
  self->FillIfStale(v);  // the combo is about to step through its items
  return FALSE;
}

gboolean TCellSurface::TImpl::OnSurfaceScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* self = static_cast<TImpl*>(data);
  const int delta = WheelDelta(event);
  if (delta == 0) return FALSE;
  bool handled = false;
  if (self->Cb.OnMouseWheel) self->Cb.OnMouseWheel(-1, delta, handled);
  return handled;
}

gboolean TCellSurface::TImpl::OnButtonEvent(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* v = static_cast<TView*>(data);
  if (event->type == GDK_BUTTON_PRESS && event->button.button == 1 && v->Cell >= 0) {
    v->Owner->FillIfStale(v);
  }
  return FALSE;
}

void TCellSurface::TImpl::OnPopup(GtkComboBox*, gpointer data) {
  auto* v = static_cast<TView*>(data);
  if (v->Cell >= 0) v->Owner->FillIfStale(v);
}

void TCellSurface::TImpl::OnAdjusted(GtkAdjustment*, gpointer data) {
  auto* self = static_cast<TImpl*>(data);
  self->ApplyScrollSteps();
  self->Rebind();
}

void TCellSurface::TImpl::OnLayoutAllocated(GtkWidget*, GtkAllocation*, gpointer data) {
  auto* self = static_cast<TImpl*>(data);
  self->ApplyScrollSteps();
  self->Rebind();
}

void TCellSurface::TImpl::OnLayoutDestroyed(GtkWidget*, gpointer data) {
  auto* self = static_cast<TImpl*>(data);
  self->Dead = true;
  if (self->IdleId != 0) {
    g_source_remove(self->IdleId);
    self->IdleId = 0;
  }
}
}  // namespace nastro::ui
