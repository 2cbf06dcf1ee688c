/*
 * Converts the toolkit's 0xRRGGBB colours for GTK and cairo. Also finds a combo box's arrow
 * button, turns wheel events into signed deltas and moves adjustments within their scroll range.
 */
#include "ui/toolkit/gtk_helpers.h"

#include <algorithm>

namespace nastro::ui {

GdkColor ToGdkColor(TColor color) {
  GdkColor c{};
  // Multiplying by 257 stretches 8 bits to 16: 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
  c.red = static_cast<guint16>(((color >> 16) & 0xFF) * 257);
  c.green = static_cast<guint16>(((color >> 8) & 0xFF) * 257);
  c.blue = static_cast<guint16>((color & 0xFF) * 257);
  return c;
}

namespace {
void FindToggleButton(GtkWidget* child, gpointer data) {
  auto* found = static_cast<GtkWidget**>(data);
  // The first toggle button found wins; any later ones are ignored. forall also visits internal
  // children.
  if (*found == nullptr && GTK_IS_TOGGLE_BUTTON(child)) *found = child;
}
}  // namespace

void SetCairoColor(cairo_t* cr, TColor c) {
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                       (c & 0xFF) / 255.0);
}

GtkWidget* ToggleButtonOf(GtkWidget* combo) {
  GtkWidget* button = nullptr;
  gtk_container_forall(GTK_CONTAINER(combo), FindToggleButton, &button);
  return button;
}

int WheelDelta(const GdkEventScroll* event) {
  if (event->direction == GDK_SCROLL_UP) return 120;
  if (event->direction == GDK_SCROLL_DOWN) return -120;
  return 0;
}

void MoveAdjustment(GtkAdjustment* a, double value) {
  const double lower = gtk_adjustment_get_lower(a);
  const double upper =
      std::max(lower, gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a));
  value = std::clamp(value, lower, upper);
  // The value is not set again when it is already there, so no value-changed signal is sent for a
  // move of zero.
  if (value != gtk_adjustment_get_value(a)) gtk_adjustment_set_value(a, value);
}

}  // namespace nastro::ui
