// Small GTK helpers shared by the toolkit's controls and the cell surfaces: one home each.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>

namespace nastro::ui {

using TColor = uint32_t;  // 0xRRGGBB
GdkColor ToGdkColor(TColor color);
// The colour as cairo's source for what is drawn next.
void SetCairoColor(cairo_t* cr, TColor color);

// The combo box's inner arrow button (a GtkToggleButton among its children), or nullptr.
GtkWidget* ToggleButtonOf(GtkWidget* combo);

// +120 per wheel notch away from the user, -120 toward; 0 for sideways scrolling.
int WheelDelta(const GdkEventScroll* event);

// The most items a drop-down's list holds: GTK builds a menu-style list in time that grows with
// the square of its items (100,000 states: minutes frozen), and no one picks from a longer
// list; the rest are typed.
inline constexpr std::size_t kMaxDropDownItems = 1000;

// Moves the adjustment to value, clamped like its scroll bar; nothing happens when it is there.
void MoveAdjustment(GtkAdjustment* adjustment, double value);

}  // namespace nastro::ui
