// Small GTK helpers shared by the toolkit's controls and the cell surfaces: one home each.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

namespace nastro::ui {

using TColor = uint32_t;  // 0xRRGGBB
GdkColor ToGdkColor(TColor color);

// The combo box's inner arrow button (a GtkToggleButton among its children), or nullptr.
GtkWidget* ToggleButtonOf(GtkWidget* combo);

// +120 per wheel notch away from the user, -120 toward; 0 for sideways scrolling.
int WheelDelta(const GdkEventScroll* event);

// Moves the adjustment to value, clamped like its scroll bar; nothing happens when it is there.
void MoveAdjustment(GtkAdjustment* adjustment, double value);

}  // namespace nastro::ui
