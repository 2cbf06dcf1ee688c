// The surface's public face: the model of every cell, and where the keyboard focus is.
#include "ui/cells/cell_surface.h"

#include <algorithm>
#include <utility>

#include "ui/cells/cell_surface_impl.h"
#include "ui/toolkit/gtk_helpers.h"

namespace nastro::ui {

void TCellSurface::TImpl::Focus(int cell) {
  // Scrolling before Rebind puts the cell in view, so Rebind normally binds it and ViewFor finds
  // it.
  ScrollIntoView(cell);
  Rebind();
  TView* v = ViewFor(cell);
  if (v == nullptr) v = Bind(cell);  // not in view yet: the window has not been sized
  gtk_widget_grab_focus(v->Focus);
  // In a window without the keyboard focus GTK moves its focus widget without focus events;
  // the cell is entered all the same.
  if (gtk_widget_is_focus(v->Focus) && Focused != cell && v->Cell == cell) Enter(cell);
}

// Either test keeps the view: Focused covers an inactive window, and gtk_widget_is_focus covers a
// widget focused before Enter has run.
bool TCellSurface::TImpl::KeepsFocus(const TView* v) const {
  return v->Cell == Focused || gtk_widget_is_focus(v->Focus);
}

// Exits the previously focused cell first, so its OnExit runs before this cell's OnEnter. Then it
// scrolls the new cell into view.
void TCellSurface::TImpl::Enter(int cell) {
  if (Focused == cell) return;      // the window got its focus back
  if (Focused >= 0) Exit(Focused);  // left while the window was inactive
  Focused = cell;
  ScrollIntoView(cell);
  if (Cb.OnEnter) Cb.OnEnter(cell);
}

void TCellSurface::TImpl::Exit(int cell) {
  // Focused is cleared only when it names this cell, but OnExit runs for whatever cell is passed
  // in.
  if (Focused == cell) Focused = -1;
  if (Cb.OnExit) Cb.OnExit(cell);
  // A cell that kept its widget only for the focus may now go back to the pool.
  ScheduleRebind();
}

TCellSurface::TCellSurface(GtkWidget* scrolledWindow, GtkWidget* layout, TCallbacks callbacks,
                           int fontPoints)
    : Impl(std::make_unique<TImpl>()) {
  TImpl& s = *Impl;
  // Takes a reference on both widgets and both adjustments; the destructor releases each of them.
  s.Scrolled = GTK_WIDGET(g_object_ref(scrolledWindow));
  s.Layout = GTK_WIDGET(g_object_ref(layout));
  s.H = GTK_ADJUSTMENT(g_object_ref(gtk_layout_get_hadjustment(GTK_LAYOUT(layout))));
  s.V = GTK_ADJUSTMENT(g_object_ref(gtk_layout_get_vadjustment(GTK_LAYOUT(layout))));
  s.Cb = std::move(callbacks);
  s.FontPoints = fontPoints;
  // An unset Geometry becomes one that gives an empty rect for every cell, so later calls need no
  // null check.
  s.Geometry = s.Cb.Geometry ? s.Cb.Geometry : [](int) { return TCellRect{}; };

  TImpl* self = Impl.get();
  // Changes to either the value or the range of either adjustment rebind the cells.
  g_signal_connect(s.H, "value-changed", G_CALLBACK(&TImpl::OnAdjusted), self);
  g_signal_connect(s.V, "value-changed", G_CALLBACK(&TImpl::OnAdjusted), self);
  g_signal_connect(s.H, "changed", G_CALLBACK(&TImpl::OnAdjusted), self);
  g_signal_connect(s.V, "changed", G_CALLBACK(&TImpl::OnAdjusted), self);
  // Connected after the default handler, so the layout already has its new allocation when Rebind
  // reads the view.
  g_signal_connect_after(s.Layout, "size-allocate", G_CALLBACK(&TImpl::OnLayoutAllocated), self);
  // Destruction marks the surface Dead, which makes later calls leave the widgets alone.
  g_signal_connect(s.Layout, "destroy", G_CALLBACK(&TImpl::OnLayoutDestroyed), self);
  g_signal_connect(s.Scrolled, "scroll-event", G_CALLBACK(&TImpl::OnSurfaceScroll), self);
  // A scroll bar handles the wheel itself, by a step that grows with the view.
  for (GtkWidget* bar : {gtk_scrolled_window_get_hscrollbar(GTK_SCROLLED_WINDOW(scrolledWindow)),
                         gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(scrolledWindow))}) {
    if (bar != nullptr)
      g_signal_connect(bar, "scroll-event", G_CALLBACK(&TImpl::OnSurfaceScroll), self);
  }
}

TCellSurface::~TCellSurface() {
  TImpl& s = *Impl;
  // Removes the pending idle rebind so it cannot run after Impl is freed.
  if (s.IdleId != 0) g_source_remove(s.IdleId);
  // Every handler was connected with Impl as its data, so one call per object removes them all.
  g_signal_handlers_disconnect_by_data(s.H, Impl.get());
  g_signal_handlers_disconnect_by_data(s.V, Impl.get());
  g_signal_handlers_disconnect_by_data(s.Layout, Impl.get());
  g_signal_handlers_disconnect_by_data(s.Scrolled, Impl.get());
  // The scroll bars are looked up only while the layout still lives.
  if (!s.Dead) {
    for (GtkWidget* bar : {gtk_scrolled_window_get_hscrollbar(GTK_SCROLLED_WINDOW(s.Scrolled)),
                           gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(s.Scrolled))}) {
      if (bar != nullptr) g_signal_handlers_disconnect_by_data(bar, Impl.get());
    }
  }
  for (auto& v : s.Views) {
    // After the window went, the combo's parts may be gone: only the combo itself is ours.
    if (!s.Dead) {
      g_signal_handlers_disconnect_by_data(v->Focus, v.get());
      if (v->Button != nullptr) g_signal_handlers_disconnect_by_data(v->Button, v.get());
    }
    g_signal_handlers_disconnect_by_data(v->Combo, v.get());
    // The combo is destroyed only while the window lives; the unref then drops the surface's own
    // reference.
    if (!s.Dead) gtk_widget_destroy(v->Combo);
    g_object_unref(v->Combo);
  }
  g_object_unref(s.V);
  g_object_unref(s.H);
  g_object_unref(s.Layout);
  g_object_unref(s.Scrolled);
}

int TCellSurface::Count() const {
  return Impl->Model.Count();
}

void TCellSurface::SetCount(int n) {
  // Follows the same rule as Grow, and the early return also avoids a needless rebind.
  if (n <= Count()) return;
  Impl->Model.Grow(n);
  Impl->ScheduleRebind();
}

void TCellSurface::SetContentSize(int width, int height) {
  if (Impl->Dead) return;
  guint w = 0;
  guint h = 0;
  gtk_layout_get_size(GTK_LAYOUT(Impl->Layout), &w, &h);
  // Negative sizes clamp to 0, and gtk_layout_set_size runs only when the size actually changes.
  const guint nw = static_cast<guint>(std::max(width, 0));
  const guint nh = static_cast<guint>(std::max(height, 0));
  if (w != nw || h != nh) gtk_layout_set_size(GTK_LAYOUT(Impl->Layout), nw, nh);
}

void TCellSurface::SetScrollSteps(int horizontal, int vertical) {
  Impl->StepH = horizontal;
  Impl->StepV = vertical;
  Impl->ApplyScrollSteps();
}

void TCellSurface::TImpl::ApplyScrollSteps() {
  if (Dead) return;
  // Set on the fields: the scroll bars read them when clicked, and "changed" would come back here.
  if (StepH > 0) H->step_increment = StepH;
  if (StepV > 0) V->step_increment = StepV;
}

const std::string& TCellSurface::Text(int cell) const {
  // A static empty string lets out-of-range reads still return a reference.
  static const std::string empty;
  if (cell < 0 || cell >= Count()) return empty;
  return Impl->Model.Text(cell);
}

void TCellSurface::SetText(int cell, std::string text) {
  if (cell < 0 || cell >= Count()) return;
  Impl->Model.SetText(cell, std::move(text));
  // Only a bound cell has a widget to refresh.
  if (TView* v = Impl->ViewFor(cell); v != nullptr && !Impl->Dead) Impl->ShowText(v);
}

void TCellSurface::SetItems(int cell, TItems items) {
  if (cell < 0 || cell >= Count()) return;
  Impl->Model.SetItems(cell, items);
  TView* v = Impl->ViewFor(cell);
  // Only List cells refill at once, since a List shows its text as the chosen item; an Editable
  // cell refills when its drop-down is about to open.
  if (v != nullptr && v->Kind == TCellKind::List && !Impl->Dead) Impl->FillIfStale(v);
}

TItems TCellSurface::Items(int cell) const {
  if (cell < 0 || cell >= Count()) return nullptr;
  return Impl->Model.Items(cell);
}

void TCellSurface::SetColors(int cell, uint32_t background, uint32_t foreground) {
  if (cell < 0 || cell >= Count()) return;
  Impl->Model.SetColors(cell, background, foreground);
  if (TView* v = Impl->ViewFor(cell); v != nullptr && !Impl->Dead) Impl->ShowColors(v);
}

std::pair<int64_t, int64_t> TCellSurface::Colors(int cell) const {
  // int64_t lets -1 mark the theme's colours apart from any 0xRRGGBB value.
  if (cell < 0 || cell >= Count() || !Impl->Model.Colored(cell)) return {-1, -1};
  return {Impl->Model.Background(cell), Impl->Model.Foreground(cell)};
}

void TCellSurface::Relayout() {
  Impl->Rebind();
}

void TCellSurface::SetFocus(int cell) {
  if (cell >= 0 && cell < Count() && !Impl->Dead) Impl->Focus(cell);
}

int TCellSurface::FocusedCell() const {
  return Impl->Focused;
}

void TCellSurface::ScrollBy(int dx, int dy) {
  TImpl& s = *Impl;
  if (s.Dead) return;
  // Subtracting moves the content rather than the view: ScrollBy(0, -10) adds 10 to the vertical
  // value, moving the view towards the last line.
  MoveAdjustment(s.H, gtk_adjustment_get_value(s.H) - dx);
  MoveAdjustment(s.V, gtk_adjustment_get_value(s.V) - dy);
}

TCellRect TCellSurface::View() const {
  return Impl->View();
}

GtkWidget* TCellSurface::WidgetOf(int cell) const {
  if (cell < 0 || cell >= Count()) return nullptr;
  // ViewFor gives nullptr for an unbound cell.
  TView* v = Impl->ViewFor(cell);
  return v != nullptr ? v->Combo : nullptr;
}

int TCellSurface::BoundCount() const {
  // ViewOf holds only bound cells, so its size counts the widgets in use.
  return static_cast<int>(Impl->ViewOf.size());
}

}  // namespace nastro::ui
