// A top-level window whose controls are placed at absolute positions (a GtkFixed).
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ui/toolkit/control.h"

namespace nastro::ui {

class TForm {
 public:
  // The client area starts at the design size; controls are placed against it. fontHeight
  // is the form's font (see SetFontHeight), in place before any control is made.
  TForm(int designWidth, int designHeight, int fontHeight = 0);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  GtkWidget* Window() const { return FWindow; }
  GtkWidget* Client() const { return FClient; }

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // The client area cannot be made smaller than this.
  void SetMinSize(int width, int height);
  int MinWidth() const { return FMinWidth; }
  int MinHeight() const { return FMinHeight; }
  void SetCentred();  // centred on the screen when first shown
  void SetIconPng(const unsigned char* data, std::size_t size);
  void SetBorderless();  // no frame, no title bar
  void SetStayOnTop();   // above the other windows of the program
  void SetShowInTaskBar(bool show);

  // The form's font: characters this many pixels high; its controls use it unless
  // given their own. 0 leaves the desktop's default font.
  int FontHeight() const { return FFontHeight; }
  void SetFontHeight(int pixels) { FFontHeight = pixels; }

  // Without a frame drawn by the program the window's size is its client size.
  int Width() const { return FClientWidth; }
  int Height() const { return FClientHeight; }
  int ClientWidth() const { return FClientWidth; }
  int ClientHeight() const { return FClientHeight; }
  // Asks for a new client size; OnResize follows once the window has it.
  void SetClientSize(int width, int height);

  void Show();
  void Hide();
  bool Visible() const;

  // Keyboard focus order; controls without a focusable widget are passed over.
  void SetTabOrder(const std::vector<const TControl*>& controls);

  // OnShow: the form is about to become visible. OnResize: the client size changed
  // (anchors already applied). OnClose: the user closed the window, or it was destroyed
  // from outside; unset, closing hides the window.
  std::function<void()> OnShow, OnResize, OnClose;
  // A key pressed anywhere in the window, before the control with the focus sees it (key as
  // KeyCodeOf gives it; set it to 0 to keep the key from that control).
  std::function<void(int& key, unsigned shift)> OnKeyDown;

  // True from the first step of tearing the window down on; handlers stay quiet then.
  bool Destroying() const { return FDestroying; }

 protected:
  // Tears the GTK window down now, while the derived form is still whole.
  void DestroyHandle();

 private:
  friend class TControl;
  friend struct TFormSignals;
  void Register(TControl* control);
  void Unregister(TControl* control);
  void ClientAllocated(int width, int height);
  void RaiseStayOnTopForms();

  GtkWidget* FWindow = nullptr;
  GtkWidget* FClient = nullptr;
  int FClientWidth, FClientHeight;
  int FMinWidth = 0, FMinHeight = 0;
  int FFontHeight = 0;
  bool FStayOnTop = false;
  bool FDestroying = false;
  bool FWindowGone = false;
  std::vector<TControl*> FControls;
};

}  // namespace nastro::ui
