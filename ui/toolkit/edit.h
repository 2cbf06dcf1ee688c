// A one-line text box.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "ui/toolkit/control.h"

namespace nastro::ui {

class TEdit : public TControl {
 public:
  explicit TEdit(TForm& form);
  std::string Text() const;
  void SetText(const std::string& text);
  void SelectAll();
  // At most this many characters can be typed (0: no limit).
  void SetMaxLength(int length);
  void SetFocus();
  bool Focused() const;
  GtkWidget* FocusWidget() const override { return Widget(); }

  // key (as KeyCodeOf gives it) may be changed; 0 swallows the key.
  std::function<void(int& key, unsigned shift)> OnKeyDown;

 private:
  static gboolean KeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
};

}  // namespace nastro::ui
