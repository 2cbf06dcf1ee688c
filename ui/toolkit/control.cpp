/*
 * Implements the control base. Each control takes its own reference to its widget, puts it on the
 * form's fixed client container and registers with the form. Bounds are stored as set and pushed
 * to GTK only when they differ from what GTK holds. Anchors act through edge distances remembered
 * at each SetBounds or SetAnchors and reused whenever the form calls ParentResized. Handlers
 * connected through Connect keep their instance referenced until the destructor disconnects them.
 */
#include "ui/toolkit/control.h"

#include <algorithm>

#include "ui/toolkit/form.h"

namespace nastro::ui {

// Mod1 is taken as Alt; for example Shift with Ctrl gives ssShift | ssCtrl = 5.
unsigned ShiftOf(guint gdkState) {
  unsigned shift = 0;
  if (gdkState & GDK_SHIFT_MASK) shift |= ssShift;
  if (gdkState & GDK_MOD1_MASK) shift |= ssAlt;
  if (gdkState & GDK_CONTROL_MASK) shift |= ssCtrl;
  return shift;
}

// Form resolves to the form's pixel height, or nullptr when the form has none; Default or a value
// of zero or less gives nullptr, meaning no override. A returned description belongs to the
// caller.
PangoFontDescription* NewFontDescription(const TFontStyle& wanted, const TForm* form) {
  TFontStyle font = wanted;
  if (font.Kind == TFontStyle::Form) {
    if (form == nullptr || form->FontHeight() <= 0) return nullptr;
    font = {TFontStyle::Pixels, form->FontHeight()};
  }
  if (font.Kind == TFontStyle::Default || font.Value <= 0) return nullptr;
  GtkStyle* style = gtk_widget_get_default_style();
  // A copy of the desktop default keeps its family and style, so only the size changes; "Sans"
  // stands in when there is no default. Sizes are in Pango units: 12 pixels becomes 12 *
  // PANGO_SCALE.
  PangoFontDescription* desc = style != nullptr && style->font_desc != nullptr
                                   ? pango_font_description_copy(style->font_desc)
                                   : pango_font_description_from_string("Sans");
  // A pixel height is the size of the em square on the screen, which is what
  // "characters n pixels high" means; a point size goes through the screen resolution.
  if (font.Kind == TFontStyle::Pixels)
    pango_font_description_set_absolute_size(desc, font.Value * PANGO_SCALE);
  else
    pango_font_description_set_size(desc, font.Value * PANGO_SCALE);
  return desc;
}

TControl::TControl(TForm& form, GtkWidget* widget) : FForm(form), FWidget(widget) {
  // Sinking the floating reference keeps the widget alive until the destructor's unref, even after
  // GTK destroys it.
  g_object_ref_sink(FWidget);
  gtk_fixed_put(GTK_FIXED(FForm.Client()), FWidget, 0, 0);
  // One pixel, since GTK reads 0 as natural size.
  gtk_widget_set_size_request(FWidget, 1, 1);
  gtk_widget_show(FWidget);
  FForm.Register(this);
  RememberEdgeDistances();
}

TControl::~TControl() {
  // A handler may already be gone, so it is checked before disconnecting; then the reference
  // Connect took is released.
  for (auto& [instance, id] : FHandlers) {
    if (g_signal_handler_is_connected(instance, id)) g_signal_handler_disconnect(instance, id);
    g_object_unref(instance);
  }
  FForm.Unregister(this);
  // When the window is already gone its widgets went with it, so only the constructor's reference
  // is dropped.
  if (!FForm.FWindowGone) gtk_widget_destroy(FWidget);
  g_object_unref(FWidget);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // An auto-sizing control overrules the size first; negative sizes are stored as 0.
  ConstrainSize(width, height);
  FLeft = left;
  FTop = top;
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  Place();
  RememberEdgeDistances();
}

void TControl::SetHint(std::string hint) {
  FHint = std::move(hint);
  if (FShowHint) gtk_widget_set_tooltip_text(FWidget, FHint.empty() ? nullptr : FHint.c_str());
}

void TControl::SetShowHint(bool show) {
  FShowHint = show;
  gtk_widget_set_tooltip_text(FWidget, show && !FHint.empty() ? FHint.c_str() : nullptr);
}

void TControl::Place() {
  GtkWidget* fixed = FForm.Client();
  int x = 0, y = 0;
  // Moving and resizing only on a real difference avoids needless relayouts.
  gtk_container_child_get(GTK_CONTAINER(fixed), FWidget, "x", &x, "y", &y, nullptr);
  if (x != FLeft || y != FTop) gtk_fixed_move(GTK_FIXED(fixed), FWidget, FLeft, FTop);
  // GTK treats a requested size of 0 as "natural size"; one pixel is the closest.
  int w = -1, h = -1;
  gtk_widget_get_size_request(FWidget, &w, &h);
  if (w != std::max(FWidth, 1) || h != std::max(FHeight, 1))
    gtk_widget_set_size_request(FWidget, std::max(FWidth, 1), std::max(FHeight, 1));
  // Compared with the previous request, so a width going from 0 to 1 (both requested as 1 pixel)
  // calls nothing.
  if (w != std::max(FWidth, 1)) WidthChanged();
}

void TControl::SetAnchors(unsigned anchors) {
  FAnchors = anchors;
  RememberEdgeDistances();
}

void TControl::RememberEdgeDistances() {
  // Client width 400, left 300, width 80 gives a right distance of 20.
  FRightDistance = FForm.ClientWidth() - (FLeft + FWidth);
  FBottomDistance = FForm.ClientHeight() - (FTop + FHeight);
}

// With the client grown from 400 to 500 and a right distance of 20, left and right anchors stretch
// a control at 300 to width 180; a right anchor alone moves an 80-wide control to left 400. The
// distances are not recomputed here, so later resizes keep them.
void TControl::ParentResized(int clientWidth, int clientHeight) {
  if ((FAnchors & akRight) != 0) {
    if ((FAnchors & akLeft) != 0)
      FWidth = std::max(clientWidth - FRightDistance - FLeft, 0);
    else
      FLeft = clientWidth - FRightDistance - FWidth;
  }
  if ((FAnchors & akBottom) != 0) {
    if ((FAnchors & akTop) != 0)
      FHeight = std::max(clientHeight - FBottomDistance - FTop, 0);
    else
      FTop = clientHeight - FBottomDistance - FHeight;
  }
  Place();
}

void TControl::SetVisible(bool visible) {
  FVisible = visible;
  if (visible)
    gtk_widget_show(FWidget);
  else
    gtk_widget_hide(FWidget);
}

void TControl::SetFont(const TFontStyle& font) {
  FFont = font;
  ReapplyFont();
}

void TControl::ReapplyFont() {
  // nullptr is passed on as well, which makes gtk_widget_modify_font drop any earlier override.
  PangoFontDescription* desc = NewFontDescription(FFont, &FForm);
  ApplyFont(desc);
  if (desc != nullptr) pango_font_description_free(desc);
}

void TControl::ApplyFont(const PangoFontDescription* desc) {
  // A control without a text widget takes no font.
  if (GtkWidget* w = FontWidget())
    gtk_widget_modify_font(w, const_cast<PangoFontDescription*>(desc));
}

const PangoFontDescription* TControl::ShownFont() const {
  GtkWidget* w = FontWidget();
  if (w == nullptr) w = FWidget;
  gtk_widget_ensure_style(w);  // a widget not yet shown takes its font now
  GtkStyle* style = gtk_widget_get_style(w);
  // The description belongs to the style and is valid only while that style stays.
  return style != nullptr ? style->font_desc : nullptr;
}

void TControl::Connect(gpointer instance, const char* signal, GCallback callback, bool after) {
  const gulong id = g_signal_connect_data(instance, signal, callback, this, nullptr,
                                          after ? G_CONNECT_AFTER : GConnectFlags(0));
  // The extra reference keeps the instance alive for the destructor's disconnect.
  g_object_ref(instance);
  FHandlers.emplace_back(instance, id);
}

bool TControl::Alive() const {
  return !FForm.Destroying();
}

}  // namespace nastro::ui
