#include "ui/cells/cell_surface.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace nastro::ui {

namespace {

// One pooled combo box and what it currently shows.
struct TView {
  TCellSurface::TImpl* Owner = nullptr;
  TCellKind Kind = TCellKind::Editable;
  GtkWidget* Combo = nullptr;   // we hold a reference
  GtkWidget* Focus = nullptr;   // what takes the keyboard focus: the entry, or the list's button
  GtkWidget* Button = nullptr;  // the arrow button that opens the drop-down
  int Cell = -1;                // -1 while in the pool
  unsigned Mark = 0;
  // The snapshot its list was filled from, held so that a freed list cannot come back at the
  // same address and pass for the one shown.
  TItems Shown;
  TCellRect At{-1, -1, -1, -1};
  bool Colored = false;
  uint32_t Background = 0;
  uint32_t Foreground = 0;
};

GdkColor ColorOf(uint32_t rgb) {
  GdkColor c{};
  c.red = static_cast<guint16>(((rgb >> 16) & 0xFF) * 257);
  c.green = static_cast<guint16>(((rgb >> 8) & 0xFF) * 257);
  c.blue = static_cast<guint16>((rgb & 0xFF) * 257);
  return c;
}

bool SameRect(const TCellRect& a, const TCellRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
}

void FindToggleButton(GtkWidget* child, gpointer data) {
  auto* found = static_cast<GtkWidget**>(data);
  if (*found == nullptr && GTK_IS_TOGGLE_BUTTON(child)) *found = child;
}

}  // namespace

struct TCellSurface::TImpl {
  GtkWidget* Scrolled = nullptr;
  GtkWidget* Layout = nullptr;
  GtkAdjustment* H = nullptr;
  GtkAdjustment* V = nullptr;
  TCallbacks Cb;
  int FontPoints = 10;
  std::function<TCellRect(int)> Geometry;

  TCellModel Model;
  std::vector<std::unique_ptr<TView>> Views;
  std::unordered_map<int, TView*> ViewOf;  // the bound cells
  std::vector<TView*> Pool[2];             // free views by kind
  int Focused = -1;
  int Quiet = 0;  // > 0 while the surface itself changes widgets: their signals are not reported
  bool Dead = false;  // the layout was destroyed with its window
  bool InRebind = false;
  bool RebindAgain = false;
  unsigned Generation = 0;
  guint IdleId = 0;

  TView* ViewFor(int cell) const { return Model.Bound(cell) ? ViewOf.at(cell) : nullptr; }

  // ---- view of the content

  TCellRect View() const {
    if (Dead) return {};
    const auto h = gtk_adjustment_get_value(H);
    const auto v = gtk_adjustment_get_value(V);
    return TCellRect{static_cast<int>(h), static_cast<int>(v),
                     static_cast<int>(gtk_adjustment_get_page_size(H)),
                     static_cast<int>(gtk_adjustment_get_page_size(V))};
  }

  static void MoveAdjustment(GtkAdjustment* a, double value) {
    const double lower = gtk_adjustment_get_lower(a);
    const double upper =
        std::max(lower, gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a));
    value = std::clamp(value, lower, upper);
    if (value != gtk_adjustment_get_value(a)) gtk_adjustment_set_value(a, value);
  }

  void ScrollIntoView(int cell) {
    const TCellRect view = View();
    if (view.Width <= 0 || view.Height <= 0) return;
    const TCellRect r = Geometry(cell);
    int left = view.Left;
    if (r.Left + r.Width > view.Left + view.Width) left = r.Left + r.Width - view.Width;
    if (r.Left < left) left = r.Left;
    int top = view.Top;
    if (r.Top + r.Height > view.Top + view.Height) top = r.Top + r.Height - view.Height;
    if (r.Top < top) top = r.Top;
    MoveAdjustment(H, left);
    MoveAdjustment(V, top);
  }

  void Focus(int cell) {
    ScrollIntoView(cell);
    Rebind();
    TView* v = ViewFor(cell);
    if (v == nullptr) v = Bind(cell);  // not in view yet: the window has not been sized
    gtk_widget_grab_focus(v->Focus);
    // In a window without the keyboard focus GTK moves its focus widget without focus events;
    // the cell is entered all the same.
    if (gtk_widget_is_focus(v->Focus) && Focused != cell && v->Cell == cell) Enter(cell);
  }

  // ---- binding

  bool KeepsFocus(const TView* v) const {
    return v->Cell == Focused || gtk_widget_is_focus(v->Focus);
  }

  void Rebind() {
    if (Dead) return;
    if (InRebind) {
      RebindAgain = true;
      return;
    }
    InRebind = true;
    do {
      RebindAgain = false;
      const std::vector<int> wanted = VisibleCells(Model.Count(), Geometry, View());
      const unsigned mark = ++Generation;
      for (const int cell : wanted) {
        if (TView* v = ViewFor(cell)) v->Mark = mark;
      }
      for (auto& v : Views) {
        if (v->Cell >= 0 && v->Mark != mark && !KeepsFocus(v.get())) Release(v.get());
      }
      for (const int cell : wanted) {
        if (!Model.Bound(cell)) Bind(cell);
      }
      for (auto& v : Views) {
        if (v->Cell >= 0) Place(v.get());
      }
    } while (RebindAgain && !Dead);
    InRebind = false;
  }

  static gboolean IdleRebind(gpointer data) {
    auto* self = static_cast<TImpl*>(data);
    self->IdleId = 0;
    self->Rebind();
    return G_SOURCE_REMOVE;
  }

  // Before GTK sizes and draws, so new cells never show up a frame late.
  void ScheduleRebind() {
    if (IdleId == 0 && !Dead) {
      IdleId = g_idle_add_full(G_PRIORITY_HIGH_IDLE, &TImpl::IdleRebind, this, nullptr);
    }
  }

  TView* Bind(int cell) {
    const TCellKind kind = Cb.Kind ? Cb.Kind(cell) : TCellKind::Editable;
    auto& pool = Pool[kind == TCellKind::List ? 1 : 0];
    TView* v = nullptr;
    if (!pool.empty()) {
      v = pool.back();
      pool.pop_back();
    } else {
      v = Create(kind);
    }
    v->Cell = cell;
    Model.SetBound(cell, true);
    ViewOf[cell] = v;
    ++Quiet;
    FillIfStale(v);
    ShowText(v);
    ShowColors(v);
    Place(v);
    gtk_widget_show(v->Combo);
    --Quiet;
    return v;
  }

  void Release(TView* v) {
    ++Quiet;
    gtk_widget_hide(v->Combo);
    --Quiet;
    Model.SetBound(v->Cell, false);
    ViewOf.erase(v->Cell);
    v->Cell = -1;
    Pool[v->Kind == TCellKind::List ? 1 : 0].push_back(v);
  }

  void Place(TView* v) {
    const TCellRect r = Geometry(v->Cell);
    if (SameRect(r, v->At)) return;
    gtk_widget_set_size_request(v->Combo, std::max(r.Width, 1), std::max(r.Height, 1));
    gtk_layout_move(GTK_LAYOUT(Layout), v->Combo, r.Left, r.Top);
    v->At = r;
  }

  void FillIfStale(TView* v) {
    const TItems& items = Model.Items(v->Cell);
    if (items == v->Shown) return;
    const bool none = !items || items->empty();
    const bool hadNone = !v->Shown || v->Shown->empty();
    if (!(none && hadNone)) {
      ++Quiet;
      // A fresh store filled before the combo sees it: the combo builds its menu once instead
      // of reacting to every row.
      GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
      if (!none) {
        for (const std::string& item : *items) {
          gtk_list_store_insert_with_values(store, nullptr, -1, 0, item.c_str(), -1);
        }
      }
      gtk_combo_box_set_model(GTK_COMBO_BOX(v->Combo), GTK_TREE_MODEL(store));
      g_object_unref(store);
      --Quiet;
    }
    v->Shown = items;
    if (v->Kind == TCellKind::List) ShowText(v);
  }

  void ShowText(TView* v) {
    const std::string& text = Model.Text(v->Cell);
    ++Quiet;
    if (v->Kind == TCellKind::Editable) {
      if (std::strcmp(gtk_entry_get_text(GTK_ENTRY(v->Focus)), text.c_str()) != 0) {
        gtk_entry_set_text(GTK_ENTRY(v->Focus), text.c_str());
      }
    } else {
      int index = -1;
      if (v->Shown) {
        const auto found = std::find(v->Shown->begin(), v->Shown->end(), text);
        if (found != v->Shown->end()) index = static_cast<int>(found - v->Shown->begin());
      }
      if (gtk_combo_box_get_active(GTK_COMBO_BOX(v->Combo)) != index) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(v->Combo), index);
      }
    }
    --Quiet;
  }

  void ShowColors(TView* v) {
    const bool colored = Model.Colored(v->Cell);
    const uint32_t background = Model.Background(v->Cell);
    const uint32_t foreground = Model.Foreground(v->Cell);
    if (colored == v->Colored &&
        (!colored || (background == v->Background && foreground == v->Foreground))) {
      return;
    }
    const GdkColor bg = ColorOf(background);
    const GdkColor fg = ColorOf(foreground);
    const GdkColor* pbg = colored ? &bg : nullptr;
    const GdkColor* pfg = colored ? &fg : nullptr;
    if (v->Kind == TCellKind::Editable) {
      gtk_widget_modify_base(v->Focus, GTK_STATE_NORMAL, pbg);
      gtk_widget_modify_text(v->Focus, GTK_STATE_NORMAL, pfg);
    } else {
      // The list shows its choice in a cell view inside its button.
      GtkWidget* view = gtk_bin_get_child(GTK_BIN(v->Combo));
      for (const GtkStateType state : {GTK_STATE_NORMAL, GTK_STATE_PRELIGHT, GTK_STATE_ACTIVE}) {
        gtk_widget_modify_bg(v->Button, state, pbg);
        if (view != nullptr) gtk_widget_modify_text(view, state, pfg);
      }
      if (GTK_IS_CELL_VIEW(view)) {
        if (colored) {
          gtk_cell_view_set_background_color(GTK_CELL_VIEW(view), &bg);
        } else {
          g_object_set(view, "background-set", FALSE, nullptr);
        }
      }
    }
    v->Colored = colored;
    v->Background = background;
    v->Foreground = foreground;
  }

  // ---- widgets

  TView* Create(TCellKind kind) {
    auto view = std::make_unique<TView>();
    TView* v = view.get();
    v->Owner = this;
    v->Kind = kind;
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    if (kind == TCellKind::Editable) {
      v->Combo = gtk_combo_box_new_with_model_and_entry(GTK_TREE_MODEL(store));
      gtk_combo_box_set_entry_text_column(GTK_COMBO_BOX(v->Combo), 0);
      v->Focus = gtk_bin_get_child(GTK_BIN(v->Combo));
      // The entry alone takes the focus, so that leaving the cell is one focus change.
      gtk_combo_box_set_focus_on_click(GTK_COMBO_BOX(v->Combo), FALSE);
    } else {
      v->Combo = gtk_combo_box_new_with_model(GTK_TREE_MODEL(store));
      v->Focus = v->Combo;  // until its button is found
      GtkCellRenderer* text = gtk_cell_renderer_text_new();
      gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(v->Combo), text, TRUE);
      gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(v->Combo), text, "text", 0, nullptr);
    }
    g_object_unref(store);
    g_object_ref_sink(v->Combo);
    // GTK greys the arrow out while the list is empty, but a list is filled only as it opens.
    gtk_combo_box_set_button_sensitivity(GTK_COMBO_BOX(v->Combo), GTK_SENSITIVITY_ON);

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_size(font, FontPoints * PANGO_SCALE);
    gtk_widget_modify_font(gtk_bin_get_child(GTK_BIN(v->Combo)), font);
    pango_font_description_free(font);
    // The same renderers draw the rows of the drop-down.
    GList* renderers = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(v->Combo));
    for (GList* r = renderers; r != nullptr; r = r->next) {
      g_object_set(r->data, "size-points", static_cast<double>(FontPoints), nullptr);
    }
    g_list_free(renderers);

    g_signal_connect(v->Combo, "scroll-event", G_CALLBACK(&TImpl::OnCellScroll), v);
    g_signal_connect(v->Combo, "popup", G_CALLBACK(&TImpl::OnPopup), v);
    g_signal_connect_after(v->Combo, "style-set", G_CALLBACK(&TImpl::OnStyleSet), v);
    if (kind == TCellKind::Editable) {
      g_signal_connect(v->Focus, "changed", G_CALLBACK(&TImpl::OnTyped), v);
      ConnectFocus(v, v->Focus);
    } else {
      g_signal_connect(v->Combo, "changed", G_CALLBACK(&TImpl::OnChosen), v);
    }
    HookButton(v);

    gtk_layout_put(GTK_LAYOUT(Layout), v->Combo, 0, 0);
    Views.push_back(std::move(view));
    return v;
  }

  void ConnectFocus(TView* v, GtkWidget* w) {
    g_signal_connect(w, "focus-in-event", G_CALLBACK(&TImpl::OnFocusIn), v);
    g_signal_connect(w, "focus-out-event", G_CALLBACK(&TImpl::OnFocusOut), v);
    g_signal_connect(w, "key-press-event", G_CALLBACK(&TImpl::OnKeyPress), v);
  }

  // The arrow button is internal to the combo box and is rebuilt when the theme switches the
  // drop-down between menu and list style, so it is looked up again after every style change.
  void HookButton(TView* v) {
    GtkWidget* button = nullptr;
    gtk_container_forall(GTK_CONTAINER(v->Combo), &FindToggleButton, &button);
    if (button == nullptr || button == v->Button) return;
    v->Button = button;
    // "event" runs before the button's own press handler, which opens a menu-style drop-down
    // without emitting "popup".
    g_signal_connect(button, "event", G_CALLBACK(&TImpl::OnButtonEvent), v);
    if (v->Kind == TCellKind::Editable) {
      gtk_widget_set_can_focus(button, FALSE);
    } else {
      v->Focus = button;
      ConnectFocus(v, button);
    }
  }

  // ---- signal handlers

  static void OnStyleSet(GtkWidget*, GtkStyle*, gpointer data) {
    auto* v = static_cast<TView*>(data);
    v->Owner->HookButton(v);
  }

  static void OnTyped(GtkEditable* entry, gpointer data) {
    auto* v = static_cast<TView*>(data);
    TImpl* self = v->Owner;
    if (self->Quiet > 0 || v->Cell < 0) return;
    self->Model.SetText(v->Cell, gtk_entry_get_text(GTK_ENTRY(entry)));
  }

  static void OnChosen(GtkComboBox* combo, gpointer data) {
    auto* v = static_cast<TView*>(data);
    TImpl* self = v->Owner;
    if (self->Quiet > 0 || v->Cell < 0) return;
    const int index = gtk_combo_box_get_active(combo);
    std::string text;
    if (index >= 0 && v->Shown && index < static_cast<int>(v->Shown->size())) {
      text = (*v->Shown)[index];
    }
    self->Model.SetText(v->Cell, std::move(text));
  }

  // The window's own focus leaving or coming back (another window, or the keyboard grab of an
  // open drop-down) is not the user leaving or entering a cell: only a move of the focus between
  // widgets of the window is reported.
  static bool WindowChanging(GtkWidget* w, bool comingIn) {
    GtkWidget* top = gtk_widget_get_toplevel(w);
    if (!GTK_IS_WINDOW(top) || (GTK_OBJECT_FLAGS(top) & GTK_IN_DESTRUCTION) != 0) return true;
    return !comingIn && !gtk_window_has_toplevel_focus(GTK_WINDOW(top));
  }

  void Enter(int cell) {
    if (Focused == cell) return;      // the window got its focus back
    if (Focused >= 0) Exit(Focused);  // left while the window was inactive
    Focused = cell;
    ScrollIntoView(cell);
    if (Cb.OnEnter) Cb.OnEnter(cell);
  }

  void Exit(int cell) {
    if (Focused == cell) Focused = -1;
    if (Cb.OnExit) Cb.OnExit(cell);
    // A cell that kept its widget only for the focus may now go back to the pool.
    ScheduleRebind();
  }

  static gboolean OnFocusIn(GtkWidget* w, GdkEventFocus*, gpointer data) {
    auto* v = static_cast<TView*>(data);
    TImpl* self = v->Owner;
    if (self->Quiet > 0 || v->Cell < 0 || self->Dead || WindowChanging(w, true)) return FALSE;
    self->Enter(v->Cell);
    return FALSE;
  }

  static gboolean OnFocusOut(GtkWidget* w, GdkEventFocus*, gpointer data) {
    auto* v = static_cast<TView*>(data);
    TImpl* self = v->Owner;
    if (self->Quiet > 0 || v->Cell < 0 || self->Dead || WindowChanging(w, false)) return FALSE;
    self->Exit(v->Cell);
    return FALSE;
  }

  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* v = static_cast<TView*>(data);
    TImpl* self = v->Owner;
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
      const bool back =
          (event->state & GDK_SHIFT_MASK) != 0 || event->keyval == GDK_KEY_ISO_Left_Tab;
      const int next = back ? cell - 1 : cell + 1;
      if (next >= 0 && next < self->Model.Count()) {
        self->Focus(next);
        return TRUE;
      }
    }
    return FALSE;
  }

  static gboolean OnCellScroll(GtkWidget* combo, GdkEventScroll* event, gpointer data) {
    auto* v = static_cast<TView*>(data);
    TImpl* self = v->Owner;
    if (v->Cell < 0) return FALSE;
    if (event->direction != GDK_SCROLL_UP && event->direction != GDK_SCROLL_DOWN) {
      // A sideways wheel scrolls the view, not the cell's value.
      g_signal_stop_emission_by_name(combo, "scroll-event");
      return FALSE;
    }
    const int cell = v->Cell;
    bool handled = false;
    if (self->Cb.OnMouseWheel) {
      self->Cb.OnMouseWheel(cell, event->direction == GDK_SCROLL_UP ? 120 : -120, handled);
    }
    if (handled || v->Cell != cell) return TRUE;
    self->FillIfStale(v);  // the combo is about to step through its items
    return FALSE;
  }

  static gboolean OnSurfaceScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    auto* self = static_cast<TImpl*>(data);
    if (event->direction != GDK_SCROLL_UP && event->direction != GDK_SCROLL_DOWN) return FALSE;
    bool handled = false;
    if (self->Cb.OnMouseWheel) {
      self->Cb.OnMouseWheel(-1, event->direction == GDK_SCROLL_UP ? 120 : -120, handled);
    }
    return handled;
  }

  static gboolean OnButtonEvent(GtkWidget*, GdkEvent* event, gpointer data) {
    auto* v = static_cast<TView*>(data);
    if (event->type == GDK_BUTTON_PRESS && event->button.button == 1 && v->Cell >= 0) {
      v->Owner->FillIfStale(v);
    }
    return FALSE;
  }

  static void OnPopup(GtkComboBox*, gpointer data) {
    auto* v = static_cast<TView*>(data);
    if (v->Cell >= 0) v->Owner->FillIfStale(v);
  }

  static void OnAdjusted(GtkAdjustment*, gpointer data) { static_cast<TImpl*>(data)->Rebind(); }

  static void OnLayoutAllocated(GtkWidget*, GtkAllocation*, gpointer data) {
    static_cast<TImpl*>(data)->Rebind();
  }

  static void OnLayoutDestroyed(GtkWidget*, gpointer data) {
    auto* self = static_cast<TImpl*>(data);
    self->Dead = true;
    if (self->IdleId != 0) {
      g_source_remove(self->IdleId);
      self->IdleId = 0;
    }
  }
};

TCellSurface::TCellSurface(GtkWidget* scrolledWindow, GtkWidget* layout, TCallbacks callbacks,
                           int fontPoints)
    : Impl(std::make_unique<TImpl>()) {
  TImpl& s = *Impl;
  s.Scrolled = GTK_WIDGET(g_object_ref(scrolledWindow));
  s.Layout = GTK_WIDGET(g_object_ref(layout));
  s.H = GTK_ADJUSTMENT(g_object_ref(gtk_layout_get_hadjustment(GTK_LAYOUT(layout))));
  s.V = GTK_ADJUSTMENT(g_object_ref(gtk_layout_get_vadjustment(GTK_LAYOUT(layout))));
  s.Cb = std::move(callbacks);
  s.FontPoints = fontPoints;
  s.Geometry = s.Cb.Geometry ? s.Cb.Geometry : [](int) { return TCellRect{}; };

  TImpl* self = Impl.get();
  g_signal_connect(s.H, "value-changed", G_CALLBACK(&TImpl::OnAdjusted), self);
  g_signal_connect(s.V, "value-changed", G_CALLBACK(&TImpl::OnAdjusted), self);
  g_signal_connect(s.H, "changed", G_CALLBACK(&TImpl::OnAdjusted), self);
  g_signal_connect(s.V, "changed", G_CALLBACK(&TImpl::OnAdjusted), self);
  g_signal_connect_after(s.Layout, "size-allocate", G_CALLBACK(&TImpl::OnLayoutAllocated), self);
  g_signal_connect(s.Layout, "destroy", G_CALLBACK(&TImpl::OnLayoutDestroyed), self);
  g_signal_connect(s.Scrolled, "scroll-event", G_CALLBACK(&TImpl::OnSurfaceScroll), self);
}

TCellSurface::~TCellSurface() {
  TImpl& s = *Impl;
  if (s.IdleId != 0) g_source_remove(s.IdleId);
  g_signal_handlers_disconnect_by_data(s.H, Impl.get());
  g_signal_handlers_disconnect_by_data(s.V, Impl.get());
  g_signal_handlers_disconnect_by_data(s.Layout, Impl.get());
  g_signal_handlers_disconnect_by_data(s.Scrolled, Impl.get());
  for (auto& v : s.Views) {
    // After the window went, the combo's parts may be gone: only the combo itself is ours.
    if (!s.Dead) {
      g_signal_handlers_disconnect_by_data(v->Focus, v.get());
      if (v->Button != nullptr) g_signal_handlers_disconnect_by_data(v->Button, v.get());
    }
    g_signal_handlers_disconnect_by_data(v->Combo, v.get());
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
  if (n <= Count()) return;
  Impl->Model.Grow(n);
  Impl->ScheduleRebind();
}

void TCellSurface::SetContentSize(int width, int height) {
  if (Impl->Dead) return;
  guint w = 0;
  guint h = 0;
  gtk_layout_get_size(GTK_LAYOUT(Impl->Layout), &w, &h);
  const guint nw = static_cast<guint>(std::max(width, 0));
  const guint nh = static_cast<guint>(std::max(height, 0));
  if (w != nw || h != nh) gtk_layout_set_size(GTK_LAYOUT(Impl->Layout), nw, nh);
}

const std::string& TCellSurface::Text(int cell) const {
  static const std::string empty;
  if (cell < 0 || cell >= Count()) return empty;
  return Impl->Model.Text(cell);
}

void TCellSurface::SetText(int cell, std::string text) {
  if (cell < 0 || cell >= Count()) return;
  Impl->Model.SetText(cell, std::move(text));
  if (TView* v = Impl->ViewFor(cell); v != nullptr && !Impl->Dead) Impl->ShowText(v);
}

void TCellSurface::SetItems(int cell, TItems items) {
  if (cell < 0 || cell >= Count()) return;
  Impl->Model.SetItems(cell, items);
  TView* v = Impl->ViewFor(cell);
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
  TImpl::MoveAdjustment(s.H, gtk_adjustment_get_value(s.H) - dx);
  TImpl::MoveAdjustment(s.V, gtk_adjustment_get_value(s.V) - dy);
}

TCellRect TCellSurface::View() const {
  return Impl->View();
}

GtkWidget* TCellSurface::WidgetOf(int cell) const {
  if (cell < 0 || cell >= Count()) return nullptr;
  TView* v = Impl->ViewFor(cell);
  return v != nullptr ? v->Combo : nullptr;
}

int TCellSurface::BoundCount() const {
  return static_cast<int>(Impl->ViewOf.size());
}

}  // namespace nastro::ui
