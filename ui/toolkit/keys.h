// Key codes as the window's key handlers see them.
#pragma once

#include <gtk/gtk.h>

namespace nastro::ui {

// The key code a key press reports to a key handler: Enter (main or keypad) 13, Tab 9, Backspace 8,
// Escape 27, space 32, Page Up/Down 33/34, End 35, Home 36, arrows 37-40 (left, up, right, down),
// Insert 45, Delete 46, digits 48-57, letters 65-90 (either case), keypad digits 96-105,
// F1-F12 112-123; 0 for any other key.
int KeyCodeOf(guint keyval);

}  // namespace nastro::ui
