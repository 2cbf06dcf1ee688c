// The pool of combo boxes and their binding to the cells in view: what each one shows (text,
// items, colours) and where it stands.
#include <algorithm>
#include <cstring>
#include <utility>

#include "ui/cells/cell_surface_impl.h"
#include "ui/toolkit/gtk_helpers.h"

namespace nastro::ui {

namespace {
bool SameRect(const TCellRect& a, const TCellRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
}
}  // namespace

TCellRect TCellSurface::TImpl::View() const {
  if (Dead) return {};
  const auto h = gtk_adjustment_get_value(H);
  const auto v = gtk_adjustment_get_value(V);
  return TCellRect{static_cast<int>(h), static_cast<int>(v),
                   static_cast<int>(gtk_adjustment_get_page_size(H)),
                   static_cast<int>(gtk_adjustment_get_page_size(V))};
}

void TCellSurface::TImpl::ScrollIntoView(int cell) {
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

void TCellSurface::TImpl::Rebind() {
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

// Before GTK sizes and draws, so new cells never show up a frame late.
void TCellSurface::TImpl::ScheduleRebind() {
  if (IdleId == 0 && !Dead) {
    IdleId = g_idle_add_full(G_PRIORITY_HIGH_IDLE, &TImpl::IdleRebind, this, nullptr);
  }
}

TView* TCellSurface::TImpl::Bind(int cell) {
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

void TCellSurface::TImpl::Release(TView* v) {
  ++Quiet;
  gtk_widget_hide(v->Combo);
  --Quiet;
  Model.SetBound(v->Cell, false);
  ViewOf.erase(v->Cell);
  v->Cell = -1;
  Pool[v->Kind == TCellKind::List ? 1 : 0].push_back(v);
}

void TCellSurface::TImpl::Place(TView* v) {
  const TCellRect r = Geometry(v->Cell);
  if (SameRect(r, v->At)) return;
  gtk_widget_set_size_request(v->Combo, std::max(r.Width, 1), std::max(r.Height, 1));
  gtk_layout_move(GTK_LAYOUT(Layout), v->Combo, r.Left, r.Top);
  v->At = r;
}

void TCellSurface::TImpl::FillIfStale(TView* v) {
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
      const std::size_t n = std::min(items->size(), kMaxDropDownItems);
      for (std::size_t i = 0; i < n; ++i) {
        gtk_list_store_insert_with_values(store, nullptr, -1, 0, (*items)[i].c_str(), -1);
      }
    }
    gtk_combo_box_set_model(GTK_COMBO_BOX(v->Combo), GTK_TREE_MODEL(store));
    g_object_unref(store);
    --Quiet;
  }
  v->Shown = items;
  if (v->Kind == TCellKind::List) ShowText(v);
}

void TCellSurface::TImpl::ShowText(TView* v) {
  const std::string& text = Model.Text(v->Cell);
  ++Quiet;
  if (v->Kind == TCellKind::Editable) {
    const std::string shown = Cb.ShowAs ? Cb.ShowAs(text) : text;
    if (std::strcmp(gtk_entry_get_text(GTK_ENTRY(v->Focus)), shown.c_str()) != 0) {
      gtk_entry_set_text(GTK_ENTRY(v->Focus), shown.c_str());
      // The caret stays at the end, where typing left it (GTK puts it at the start).
      gtk_editable_set_position(GTK_EDITABLE(v->Focus), -1);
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

void TCellSurface::TImpl::ShowColors(TView* v) {
  const bool colored = Model.Colored(v->Cell);
  const uint32_t background = Model.Background(v->Cell);
  const uint32_t foreground = Model.Foreground(v->Cell);
  if (colored == v->Colored &&
      (!colored || (background == v->Background && foreground == v->Foreground))) {
    return;
  }
  const GdkColor bg = ToGdkColor(background);
  const GdkColor fg = ToGdkColor(foreground);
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

TView* TCellSurface::TImpl::Create(TCellKind kind) {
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

void TCellSurface::TImpl::ConnectFocus(TView* v, GtkWidget* w) {
  g_signal_connect(w, "focus-in-event", G_CALLBACK(&TImpl::OnFocusIn), v);
  g_signal_connect(w, "focus-out-event", G_CALLBACK(&TImpl::OnFocusOut), v);
  g_signal_connect(w, "key-press-event", G_CALLBACK(&TImpl::OnKeyPress), v);
}

// The arrow button is internal to the combo box and is rebuilt when the theme switches the
// drop-down between menu and list style, so it is looked up again after every style change.
void TCellSurface::TImpl::HookButton(TView* v) {
  GtkWidget* button = ToggleButtonOf(v->Combo);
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
}  // namespace nastro::ui
