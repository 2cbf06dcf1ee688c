/*
 * Translates a GDK key value into the numeric key code that key handlers receive, with main and
 * keypad variants of the same key mapped to one code. A key outside the listed ones and ranges
 * gives 0, which HandKeyDown treats as a key it hands to no handler.
 */
#include "ui/toolkit/keys.h"

#include <gdk/gdkkeysyms.h>

namespace nastro::ui {

int KeyCodeOf(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      return 13;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
      return 9;
    case GDK_KEY_BackSpace:
      return 8;
    case GDK_KEY_Escape:
      return 27;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return 32;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      return 33;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      return 34;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      return 35;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return 36;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return 37;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return 38;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return 39;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return 40;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert:
      return 45;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      return 46;
    default:
      break;
  }
  // Ranges are offsets from the first key of each run, so '7' gives 48 + 7 = 55.
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return 48 + static_cast<int>(keyval - GDK_KEY_0);
  // Lower- and upper-case letters share 65-90: 'c' and 'C' both give 65 + 2 = 67.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 65 + static_cast<int>(keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 65 + static_cast<int>(keyval - GDK_KEY_A);
  // Keypad digits get their own codes: keypad 7 gives 96 + 7 = 103.
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) {
    return 96 + static_cast<int>(keyval - GDK_KEY_KP_0);
  }
  // F5 gives 112 + 4 = 116.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) {
    return 112 + static_cast<int>(keyval - GDK_KEY_F1);
  }
  return 0;
}

}  // namespace nastro::ui
