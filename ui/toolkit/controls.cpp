/*
 * Implements the concrete controls: a button, a label that can wrap its caption to a number of
 * lines and shorten it with "…", a filled circle, a combo box whose items arrive lazily, and a
 * scroll box. Each connects GTK signals through Connect and forwards them to its std::function
 * handlers inside Guarded, only while the form is alive, so exceptions never unwind into GTK. The
 * combo box also mutes its OnSelect while its own code changes the selection or model, counted in
 * FUpdating, and fills items set with SetItems only when the list opens or an item is read.
 */
#include "ui/toolkit/controls.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/text.h"
#include "ui/toolkit/application.h"
#include "ui/toolkit/form.h"
#include "ui/toolkit/key_down.h"
#include "ui/toolkit/keys.h"

namespace nastro::ui {

// ---- TButton

TButton::TButton(TForm& form) : TControl(form, gtk_button_new()) {
  // The unary plus turns the captureless lambda into the plain function pointer GCallback needs.
  Connect(Widget(), "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
            auto* button = static_cast<TButton*>(self);
            if (button->Alive() && button->OnClick) Guarded(button->OnClick);
          }));
}

void TButton::SetCaption(const std::string& caption) {
  FCaption = caption;
  gtk_button_set_label(GTK_BUTTON(Widget()), caption.c_str());
  // Setting the label makes a new child label, which has lost the font override.
  ReapplyFont();  // the button made a new label for the caption
}

// Emits "clicked", so OnClick runs through the same path as a mouse click.
void TButton::Click() {
  gtk_button_clicked(GTK_BUTTON(Widget()));
}

GtkWidget* TButton::FontWidget() const {
  // The child label; nullptr while the button has none, and ApplyFont then sets nothing.
  return gtk_bin_get_child(GTK_BIN(Widget()));
}

// ---- TLabel

TLabel::TLabel(TForm& form) : TControl(form, gtk_event_box_new()), FLabel(gtk_label_new("")) {
  // No window of its own, so the label shows the form's background until SetColor.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(Widget()), FALSE);
  gtk_misc_set_alignment(GTK_MISC(FLabel), 0, 0);
  gtk_container_add(GTK_CONTAINER(Widget()), FLabel);
  gtk_widget_show(FLabel);
  ReapplyFont();
}

void TLabel::SetCaption(const std::string& caption) {
  FCaption = caption;
  ShowCaption();
  if (FAutoSize) FitText();
}

void TLabel::SetWordWrap(int maxLines) {
  // Negative counts clamp to 0, which turns wrapping off.
  FMaxLines = std::max(maxLines, 0);
  ShowCaption();
}

std::string TLabel::ShownText() const {
  return gtk_label_get_text(GTK_LABEL(FLabel));
}

void TLabel::WidthChanged() {
  // Line breaks depend on the width, so they are computed again.
  if (FMaxLines > 0) ShowCaption();
}

namespace {
// The text broken into the lines a layout of this width makes, trailing blanks dropped.
std::string BrokenLines(PangoLayout* layout) {
  // Each line is taken by its byte start and length; joining with newlines makes the GtkLabel show
  // exactly the breaks Pango made at this width.
  const char* text = pango_layout_get_text(layout);
  std::string out;
  for (int i = 0, n = pango_layout_get_line_count(layout); i < n; ++i) {
    const PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
    if (i > 0) out += '\n';
    out += TrimEnd({text + line->start_index, static_cast<size_t>(line->length)});
  }
  return out;
}
}  // namespace

void TLabel::ShowCaption() {
  // ShowAs may change the text shown; FCaption keeps what was set.
  const std::string caption = ShowAs ? ShowAs(FCaption) : FCaption;
  if (FMaxLines == 0 || caption.empty() || Width() <= 0) {
    gtk_label_set_text(GTK_LABEL(FLabel), caption.c_str());
    return;
  }
  PangoLayout* layout = gtk_widget_create_pango_layout(FLabel, nullptr);
  // The width in Pango units; word-char wrapping breaks inside words too long for a line.
  pango_layout_set_width(layout, Width() * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  const auto lines = [&](const std::string& text) {
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return pango_layout_get_line_count(layout);
  };
  // Too many lines: a binary search over character starts finds the longest prefix that still
  // fits.
  if (lines(caption) > FMaxLines) {
    // The longest start of the text, cut between characters, that fits with "…" after it.
    std::vector<size_t> cuts;
    // Byte offsets where a UTF-8 character starts, so no cut splits a character.
    for (size_t i = 0; i < caption.size(); ++i)
      if (StartsCharacter(static_cast<unsigned char>(caption[i]))) cuts.push_back(i);
    // The last candidate is the start of the final character; the whole caption was just found too
    // long.
    size_t lo = 0, hi = cuts.size() - 1;  // cuts[lo] fits (at worst "…" alone)
    const auto shortened = [&](size_t k) {
      return std::string(TrimEnd(std::string_view(caption).substr(0, cuts[k]))) + "…";
    };
    while (lo < hi) {
      // Rounding up makes lo = mid always progress: with lo 0 and hi 1, mid is 1.
      const size_t mid = lo + (hi - lo + 1) / 2;
      if (lines(shortened(mid)) <= FMaxLines)
        lo = mid;
      else
        hi = mid - 1;
    }
    // The last trial may have been a failing one, so the layout is set again to the chosen text.
    lines(shortened(lo));
  }
  const std::string shown = BrokenLines(layout);
  g_object_unref(layout);
  gtk_label_set_text(GTK_LABEL(FLabel), shown.c_str());
}

void TLabel::SetAutoSize(bool autoSize) {
  FAutoSize = autoSize;
  if (autoSize) FitText();
}

void TLabel::ApplyFont(const PangoFontDescription* desc) {
  TControl::ApplyFont(desc);
  if (FMaxLines > 0) ShowCaption();
  if (FAutoSize) FitText();
}

// Only the size is overruled by the label's natural request; left and top stay as asked.
void TLabel::ConstrainSize(int& width, int& height) {
  if (!FAutoSize) return;
  GtkRequisition natural{};
  gtk_widget_size_request(FLabel, &natural);
  width = natural.width;
  height = natural.height;
}

void TLabel::SetEllipsis(bool ellipsis) {
  gtk_label_set_ellipsize(GTK_LABEL(FLabel), ellipsis ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
}

void TLabel::SetAlignment(TAlignment alignment) {
  FAlignment = alignment;
  const bool centre = alignment == TAlignment::Centre;
  // Any alignment other than Left is centred vertically; only Centre centres horizontally and
  // justifies.
  const bool middle = alignment != TAlignment::Left;
  gtk_misc_set_alignment(GTK_MISC(FLabel), centre ? 0.5f : 0.0f, middle ? 0.5f : 0.0f);
  gtk_label_set_justify(GTK_LABEL(FLabel), centre ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
}

void TLabel::SetColor(TColor color) {
  // Restyling a widget costs milliseconds; the run commands set the same colour again and again.
  if (FOpaque && color == FColor) return;
  FColor = color;
  // The early return above needs FOpaque, so the first call always gives the box a window that
  // paints its background.
  if (!FOpaque) {
    FOpaque = true;
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(Widget()), TRUE);
  }
  const GdkColor c = ToGdkColor(color);
  gtk_widget_modify_bg(Widget(), GTK_STATE_NORMAL, &c);
}

void TLabel::SetFontColor(TColor color) {
  const GdkColor c = ToGdkColor(color);
  // The text colour goes on the inner label, not the event box.
  gtk_widget_modify_fg(FLabel, GTK_STATE_NORMAL, &c);
}

// ---- TShape

TShape::TShape(TForm& form) : TControl(form, gtk_drawing_area_new()) {
  Connect(Widget(), "expose-event", G_CALLBACK(Expose));
}

void TShape::SetBrushColor(TColor color) {
  FBrush = color;
  gtk_widget_queue_draw(Widget());
}

gboolean TShape::Expose(GtkWidget* widget, GdkEventExpose* event, gpointer self) {
  auto* shape = static_cast<TShape*>(self);
  // Drawing is clipped to the exposed region of the widget's window.
  cairo_t* cr = gdk_cairo_create(widget->window);
  gdk_cairo_region(cr, event->region);
  cairo_clip(cr);
  const int w = widget->allocation.width, h = widget->allocation.height;
  const double d = std::min(w, h);
  // The diameter is the shorter side less one pixel so the outline stays inside: a 20 by 30 area
  // gives radius 9.5 around (10, 15).
  cairo_arc(cr, w / 2.0, h / 2.0, (d - 1) / 2.0, 0, 2 * M_PI);
  SetCairoColor(cr, shape->FBrush);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  // TRUE stops other expose handlers.
  return TRUE;
}

// ---- TComboBox

TComboBox::TComboBox(TForm& form, TComboStyle style)
    : TControl(form, style == TComboStyle::DropDown ? gtk_combo_box_entry_new_text()
                                                    : gtk_combo_box_new_text()),
      FStyle(style) {
  GtkWidget* combo = Widget();
  // DropDown uses the editable entry combo; the entry takes the focus and the typed text.
  if (style == TComboStyle::DropDown) {
    FEntry = gtk_bin_get_child(GTK_BIN(combo));
    FFocusWidget = FEntry;
    // One stop for the keyboard: the entry; the arrow is for the mouse.
    if (GtkWidget* button = ToggleButtonOf(combo)) gtk_widget_set_can_focus(button, FALSE);
    gtk_combo_box_set_focus_on_click(GTK_COMBO_BOX(combo), FALSE);
  } else {
    // The list's focus sits on its own inner button.
    GtkWidget* button = ToggleButtonOf(combo);
    FFocusWidget = button != nullptr ? button : combo;
  }
  // The first cell renderer draws the list items, so the font is applied to it.
  if (GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo))) {
    FRenderer = GTK_CELL_RENDERER(cells->data);
    g_list_free(cells);
  }
  Connect(combo, "changed", G_CALLBACK(Changed));
  Connect(combo, "scroll-event", G_CALLBACK(Scroll));
  // Pending items go in before the list opens: by mouse (the arrow's press opens a menu-style
  // list without "popup") or by keyboard.
  if (GtkWidget* button = ToggleButtonOf(combo)) Connect(button, "event", G_CALLBACK(ButtonEvent));
  Connect(combo, "popup", G_CALLBACK(+[](GtkComboBox*, gpointer self) {
            static_cast<TComboBox*>(self)->FillPending();
          }));
  Connect(FFocusWidget, "focus-in-event", G_CALLBACK(FocusIn));
  Connect(FFocusWidget, "focus-out-event", G_CALLBACK(FocusOut));
  Connect(FFocusWidget, "key-press-event", G_CALLBACK(KeyPress));
  ReapplyFont();
}

void TComboBox::ApplyFont(const PangoFontDescription* desc) {
  if (FEntry != nullptr) gtk_widget_modify_font(FEntry, const_cast<PangoFontDescription*>(desc));
  if (FRenderer != nullptr) g_object_set(FRenderer, "font-desc", desc, nullptr);
}

std::string TComboBox::Text() const {
  // The entry's text for DropDown, else the active item's text, or empty when none is active.
  if (FEntry != nullptr) return gtk_entry_get_text(GTK_ENTRY(FEntry));
  const int index = ItemIndex();
  return index >= 0 ? Item(index) : std::string();
}

void TComboBox::SetText(const std::string& text) {
  // FUpdating mutes Changed so a change made by code does not reach OnSelect.
  ++FUpdating;
  if (FEntry != nullptr) {
    gtk_entry_set_text(GTK_ENTRY(FEntry), text.c_str());
    gtk_editable_set_position(GTK_EDITABLE(FEntry), -1);  // the caret at the end, as typed
  } else {
    int found = -1;
    // The first item equal to the text is chosen; empty text or no match sets -1, clearing the
    // selection.
    for (int i = 0, n = ItemCount(); i < n && found < 0 && !text.empty(); ++i)
      if (Item(i) == text) found = i;
    gtk_combo_box_set_active(GTK_COMBO_BOX(Widget()), found);
  }
  --FUpdating;
}

void TComboBox::SetItems(std::shared_ptr<const std::vector<std::string>> items) {
  // Only stored; a null list becomes empty, which clears the model at the next fill.
  FPending =
      items != nullptr ? std::move(items) : std::make_shared<const std::vector<std::string>>();
}

void TComboBox::FillPending() const {
  if (FPending == nullptr) return;
  // Pending items are taken and cleared before filling, so a nested call sees nothing left to
  // fill.
  const auto items = std::move(FPending);
  FPending = nullptr;
  auto* self = const_cast<TComboBox*>(this);
  ++self->FUpdating;
  const std::string text = Text();
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  // At most kMaxDropDownItems go into the list.
  const std::size_t n = std::min(items->size(), kMaxDropDownItems);
  for (std::size_t i = 0; i < n; ++i)
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, (*items)[i].c_str(), -1);
  // The combo keeps its own reference to the new model, so this one is released.
  gtk_combo_box_set_model(GTK_COMBO_BOX(Widget()), GTK_TREE_MODEL(store));
  g_object_unref(store);
  // Replacing the model can change the entry, so the text read before is put back.
  if (FEntry != nullptr && Text() != text) gtk_entry_set_text(GTK_ENTRY(FEntry), text.c_str());
  --self->FUpdating;
}

gboolean TComboBox::ButtonEvent(GtkWidget*, GdkEvent* event, gpointer self) {
  // FALSE lets GTK go on to open the list, now filled.
  if (event->type == GDK_BUTTON_PRESS) static_cast<TComboBox*>(self)->FillPending();
  return FALSE;
}

int TComboBox::ItemCount() const {
  // Pending items go in first so the count includes them.
  FillPending();
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(Widget()));
  return gtk_tree_model_iter_n_children(model, nullptr);
}

std::string TComboBox::Item(int index) const {
  FillPending();
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(Widget()));
  GtkTreeIter iter;
  // An index out of range gives an empty string.
  if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, index)) return {};
  gchar* text = nullptr;
  gtk_tree_model_get(model, &iter, 0, &text, -1);
  std::string result = text != nullptr ? text : "";
  // gtk_tree_model_get hands back a copy that must be freed.
  g_free(text);
  return result;
}

void TComboBox::ItemsClear() {
  // Dropped before clearing, so a later fill does not bring back the old items.
  FPending = nullptr;
  ++FUpdating;
  gtk_list_store_clear(GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(Widget()))));
  --FUpdating;
}

void TComboBox::ItemsAdd(const std::string& item) {
  // Pending items go in first, so the new item lands after them.
  FillPending();
  ++FUpdating;
  gtk_combo_box_append_text(GTK_COMBO_BOX(Widget()), item.c_str());
  --FUpdating;
}

int TComboBox::ItemIndex() const {
  // No fill here: the index refers to the current model, -1 when none is active.
  return gtk_combo_box_get_active(GTK_COMBO_BOX(Widget()));
}

void TComboBox::SetItemIndex(int index) {
  FillPending();
  ++FUpdating;
  gtk_combo_box_set_active(GTK_COMBO_BOX(Widget()), index);
  --FUpdating;
}

void TComboBox::SetFocus() {
  gtk_widget_grab_focus(FFocusWidget);
}

bool TComboBox::Focused() const {
  return gtk_widget_is_focus(FFocusWidget);
}

void TComboBox::Changed(GtkComboBox* combo, gpointer self) {
  auto* box = static_cast<TComboBox*>(self);
  // Skipped for changes made by code, during teardown, and when no item is active, as while text
  // is typed in the entry.
  if (box->FUpdating > 0 || !box->Alive() || gtk_combo_box_get_active(combo) < 0) return;
  if (box->OnSelect) Guarded(box->OnSelect);
}

gboolean TComboBox::FocusIn(GtkWidget*, GdkEventFocus*, gpointer self) {
  auto* box = static_cast<TComboBox*>(self);
  if (box->Alive() && box->OnEnter) Guarded(box->OnEnter);
  return FALSE;
}

gboolean TComboBox::FocusOut(GtkWidget*, GdkEventFocus*, gpointer self) {
  auto* box = static_cast<TComboBox*>(self);
  if (box->Alive() && box->OnExit) Guarded(box->OnExit);
  return FALSE;
}

gboolean TComboBox::KeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* box = static_cast<TComboBox*>(self);
  return HandKeyDown(event, box->Alive(), box->OnKeyDown);
}

namespace {
// Hands a wheel event to a control's OnMouseWheel; TRUE stops GTK's own handling.
template <typename THandler>
gboolean DispatchWheel(bool alive, const THandler& handler, const GdkEventScroll* event) {
  const int delta = WheelDelta(event);
  // With no wheel step, no live form or no handler, FALSE lets GTK scroll on its own; otherwise
  // the handler's handled flag decides, and stays false if the handler throws before setting it.
  if (delta == 0 || !alive || !handler) return FALSE;
  bool handled = false;
  Guarded([&] {
    handler(ShiftOf(event->state), delta, static_cast<int>(event->x), static_cast<int>(event->y),
            handled);
  });
  return handled ? TRUE : FALSE;
}
}  // namespace

gboolean TComboBox::Scroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
  auto* control = static_cast<TComboBox*>(self);
  return DispatchWheel(control->Alive(), control->OnMouseWheel, event);
}

// ---- TScrollBox

TScrollBox::TScrollBox(TForm& form)
    : TControl(form, gtk_scrolled_window_new(nullptr, nullptr)),
      FLayout(gtk_layout_new(nullptr, nullptr)) {
  GtkScrolledWindow* sw = GTK_SCROLLED_WINDOW(Widget());
  gtk_scrolled_window_set_policy(sw, GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(sw, GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(sw), FLayout);
  gtk_widget_show(FLayout);
  // Empty content until SetContentSize gives it a size.
  gtk_layout_set_size(GTK_LAYOUT(FLayout), 0, 0);  // the content sets its own size
  Connect(Widget(), "scroll-event", G_CALLBACK(Scroll));
}

void TScrollBox::SetContentSize(int width, int height) {
  gtk_layout_set_size(GTK_LAYOUT(FLayout), std::max(width, 0), std::max(height, 0));
}

namespace {
void MoveBy(GtkAdjustment* adj, int delta) {
  // The delta is subtracted: value 100 with delta 30 asks for 70.
  if (delta != 0) MoveAdjustment(adj, gtk_adjustment_get_value(adj) - delta);
}
}  // namespace

void TScrollBox::ScrollBy(int dx, int dy) {
  GtkScrolledWindow* sw = GTK_SCROLLED_WINDOW(Widget());
  MoveBy(gtk_scrolled_window_get_hadjustment(sw), dx);
  MoveBy(gtk_scrolled_window_get_vadjustment(sw), dy);
}

int TScrollBox::ScrollX() const {
  // The scroll position truncated to whole pixels.
  return static_cast<int>(
      gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(Widget()))->value);
}

int TScrollBox::ScrollY() const {
  return static_cast<int>(
      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(Widget()))->value);
}

gboolean TScrollBox::Scroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
  auto* control = static_cast<TScrollBox*>(self);
  return DispatchWheel(control->Alive(), control->OnMouseWheel, event);
}

}  // namespace nastro::ui
