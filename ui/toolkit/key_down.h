// A key press handed to a control's or a form's OnKeyDown.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "ui/toolkit/application.h"
#include "ui/toolkit/control.h"
#include "ui/toolkit/keys.h"

namespace nastro::ui {

// The handler may change the key or set it to 0 to keep it from the widget: TRUE then.
// Nothing is handed for keys KeyCodeOf does not know, or when `alive` is false (the
// owner is being destroyed).
inline gboolean HandKeyDown(GdkEventKey* event, bool alive,
                            const std::function<void(int& key, unsigned shift)>& onKeyDown) {
  int key = KeyCodeOf(event->keyval);
  if (key == 0 || !alive || !onKeyDown) return FALSE;
  Guarded([&] { onKeyDown(key, ShiftOf(event->state)); });
  return key == 0 ? TRUE : FALSE;
}

}  // namespace nastro::ui
