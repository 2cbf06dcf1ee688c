// Everything modal the program asks of the user, behind one interface: the real program
// uses GTK, tests answer by script.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace nastro::ui {

// Message box flags and answers, with the values the commands are written with: the buttons
// (low four bits), the icon (next four), the default button (next four, counted from 0).
enum : int {
  MB_OK = 0,
  MB_YESNO = 4,
  MB_ICONERROR = 16,
  MB_ICONSTOP = 16,
  MB_DEFBUTTON2 = 256,
};
enum : int { IDOK = 1, IDYES = 6, IDNO = 7 };

struct TFileDialogOptions {
  std::string FilterName;     // e.g. "Programma MdT"
  std::string FilterPattern;  // e.g. "*.mdt"
  std::string DefaultExt;     // e.g. ".mdt": added to a name typed without extension on saving
  std::string InitialDir = ".";
};

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // text may hold "\r\n" line breaks; returns IDOK, IDYES or IDNO.
  virtual int MessageBox(const std::string& text, const std::string& caption, int flags) = 0;
  // The chosen file name, or nothing when cancelled.
  virtual std::optional<std::string> OpenFile(const TFileDialogOptions& options) = 0;
  virtual std::optional<std::string> SaveFile(const TFileDialogOptions& options) = 0;
  // Opens a web address (file:// included) in the default browser; the outcome is ignored.
  virtual void OpenUrl(const std::string& url) = 0;
};

class TGtkDialogs : public TDialogs {
 public:
  // The window the dialogs stay in front of; may be null.
  void SetParent(GtkWidget* window) { FParent = window; }

  int MessageBox(const std::string& text, const std::string& caption, int flags) override;
  std::optional<std::string> OpenFile(const TFileDialogOptions& options) override;
  std::optional<std::string> SaveFile(const TFileDialogOptions& options) override;
  void OpenUrl(const std::string& url) override;

 private:
  std::optional<std::string> RunFileDialog(const TFileDialogOptions& options, bool save);
  GtkWidget* FParent = nullptr;
};

// "\r\n" and a lone "\r" become "\n", as a GTK label breaks lines.
std::string MessageText(const std::string& text);

}  // namespace nastro::ui
