/*
 * Wraps a GtkEntry as a TControl: text, selection, length limit and focus go straight to the
 * entry, and key presses pass through HandKeyDown to OnKeyDown.
 */
#include "ui/toolkit/edit.h"

#include "ui/toolkit/application.h"
#include "ui/toolkit/key_down.h"

namespace nastro::ui {

TEdit::TEdit(TForm& form) : TControl(form, gtk_entry_new()) {
  Connect(Widget(), "key-press-event", G_CALLBACK(KeyPress));
  ReapplyFont();
}

std::string TEdit::Text() const {
  return gtk_entry_get_text(GTK_ENTRY(Widget()));
}

void TEdit::SetText(const std::string& text) {
  gtk_entry_set_text(GTK_ENTRY(Widget()), text.c_str());
}

void TEdit::SelectAll() {
  // An end position of -1 extends the selection to the end of the text.
  gtk_editable_select_region(GTK_EDITABLE(Widget()), 0, -1);
}

void TEdit::SetMaxLength(int length) {
  gtk_entry_set_max_length(GTK_ENTRY(Widget()), length);
}

void TEdit::SetFocus() {
  gtk_widget_grab_focus(Widget());
}

bool TEdit::Focused() const {
  return gtk_widget_is_focus(Widget());
}

gboolean TEdit::KeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* edit = static_cast<TEdit*>(self);
  // The result goes back to GTK as the handler's answer; TRUE stops the entry from handling the
  // key.
  return HandKeyDown(event, edit->Alive(), edit->OnKeyDown);
}

}  // namespace nastro::ui
