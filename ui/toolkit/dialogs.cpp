/*
 * Shows GTK message boxes and file choosers. Each one is built fresh, run modally with
 * gtk_dialog_run and destroyed before the call returns, and each is made transient for FParent
 * when it is set. MessageBox reads the flag bits to choose the icon type, the buttons and the
 * default button, then turns GTK's response into IDOK, IDYES or IDNO. OpenFile and SaveFile share
 * RunFileDialog, which adds the default extension when saving. OpenUrl hands the address to GTK
 * and drops any error.
 */
#include "ui/toolkit/dialogs.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace nastro::ui {

// Works in one pass. Each '\r' is written as '\n', and a '\n' straight after it is skipped, so
// "a\r\nb\rc" becomes "a\nb\nc"; a lone '\n' is copied as it is.
std::string MessageText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

int TGtkDialogs::MessageBox(const std::string& text, const std::string& caption, int flags) {
  // Only the icon bits (4–7) are looked at: 16 gives an error dialog, and any other value gives
  // the plain type.
  const GtkMessageType type =
      (flags & 0xF0) == MB_ICONERROR ? GTK_MESSAGE_ERROR : GTK_MESSAGE_OTHER;
  std::vector<std::pair<const char*, int>> buttons;
  // gtk_dialog_run returns a negative response when the box is closed by the window manager or by
  // Escape; this value stands in for it.
  int closed = IDOK;  // the answer when the box is closed without a button
  if ((flags & 0xF) == MB_YESNO) {
    buttons = {{"_Sì", IDYES}, {"_No", IDNO}};
    closed = IDNO;
  } else {
    buttons = {{"_OK", IDOK}};
  }
  const std::string shown = MessageText(text);
  GtkWidget* dialog =
      gtk_message_dialog_new(FParent != nullptr ? GTK_WINDOW(FParent) : nullptr, GTK_DIALOG_MODAL,
                             type, GTK_BUTTONS_NONE, "%s", shown.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  // Bits 8–11 give the default button, clamped to the last one. MB_YESNO|MB_DEFBUTTON2 = 260 gives
  // index 1, which is "No". With the single OK button any index becomes 0, and the subtraction
  // cannot wrap because buttons always holds at least one entry.
  const std::size_t defaultIndex =
      std::min<std::size_t>(static_cast<std::size_t>((flags >> 8) & 0xF), buttons.size() - 1);
  GtkWidget* defaultButton = nullptr;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(dialog), buttons[i].first, buttons[i].second);
    if (i == defaultIndex) defaultButton = b;
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons[defaultIndex].second);
  // The focus goes on the default button, so Enter or space picks it.
  gtk_widget_grab_focus(defaultButton);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Only the buttons carry positive IDs; GTK's own responses (close, none) are negative and map to
  // closed.
  return response > 0 ? response : closed;
}

std::optional<std::string> TGtkDialogs::RunFileDialog(const TFileDialogOptions& options,
                                                      bool save) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      save ? "Salva" : "Apri", FParent != nullptr ? GTK_WINDOW(FParent) : nullptr,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Annulla",
      GTK_RESPONSE_CANCEL, save ? "_Salva" : "_Apri", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // A filter is added only when there is a pattern; the chooser then lists only matching files.
  if (!options.FilterPattern.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, options.FilterName.c_str());
    gtk_file_filter_add_pattern(filter, options.FilterPattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  if (!options.InitialDir.empty()) {
    // A relative InitialDir, such as the default ".", is made absolute against the current
    // directory.
    gchar* folder = g_canonicalize_filename(options.InitialDir.c_str(), nullptr);
    gtk_file_chooser_set_current_folder(chooser, folder);
    g_free(folder);
  }
  std::optional<std::string> result;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    // No name is returned for a location that is not a local file; the result then stays empty, as
    // if the dialog were cancelled.
    if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      result = name;
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  // A name typed without extension gets the default one, as the filter suggests.
  if (result && save && !options.DefaultExt.empty()) {
    // When there is no '/', rfind gives npos, and npos + 1 wraps to 0, so base becomes the whole
    // string.
    const std::string base = result->substr(result->rfind('/') + 1);
    const std::size_t dot = base.rfind('.');
    // A leading dot (".profile") counts as no extension. With DefaultExt "mdt", "/home/x/prog"
    // becomes "/home/x/prog.mdt", while "prog.txt" is left unchanged.
    if (dot == std::string::npos || dot == 0) {
      if (options.DefaultExt[0] != '.') *result += '.';
      *result += options.DefaultExt;
    }
  }
  return result;
}

std::optional<std::string> TGtkDialogs::OpenFile(const TFileDialogOptions& options) {
  return RunFileDialog(options, false);
}

std::optional<std::string> TGtkDialogs::SaveFile(const TFileDialogOptions& options) {
  return RunFileDialog(options, true);
}

void TGtkDialogs::OpenUrl(const std::string& url) {
  // With no parent the screen is null, and GTK then uses the default screen.
  GdkScreen* screen = FParent != nullptr ? gtk_widget_get_screen(FParent) : nullptr;
  GError* error = nullptr;
  // Through GIO's handler for the address; no shell is involved. A failure is not reported.
  gtk_show_uri(screen, url.c_str(), GDK_CURRENT_TIME, &error);
  if (error != nullptr) g_error_free(error);
}

}  // namespace nastro::ui
