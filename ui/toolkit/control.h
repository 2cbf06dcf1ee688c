// The base of every control placed on a form: position and size that read back exactly
// what was set, anchors to the form's right and bottom edges, a font, a hint text (kept, and
// shown as a tooltip only when asked), and bookkeeping of the GTK signal handlers it connects.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/toolkit/gtk_helpers.h"

namespace nastro::ui {

class TForm;

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
inline constexpr unsigned akDefault = akLeft | akTop;

// Modifier keys held during a key or wheel event.
enum TShift : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
unsigned ShiftOf(guint gdkState);

// What a control's text is drawn with.
struct TFontStyle {
  enum TKind { Form, Pixels, Points, Default };
  TKind Kind = Form;  // Form: the form's font
  int Value = 0;      // Pixels: character height in pixels; Points: point size
};
// A font description for the wanted font, based on the desktop's default face; nullptr for Default.
PangoFontDescription* NewFontDescription(const TFontStyle& wanted, const TForm* form);

class TControl {
 public:
  TControl(TForm& form, GtkWidget* widget);
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  GtkWidget* Widget() const { return FWidget; }
  TForm& Form() const { return FForm; }

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  void SetBounds(int left, int top, int width, int height);

  // Right and bottom anchors keep the distance to that edge of the form's client area
  // that the control had when its bounds were last set.
  unsigned Anchors() const { return FAnchors; }
  void SetAnchors(unsigned anchors);

  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);

  const std::string& Hint() const { return FHint; }
  void SetHint(std::string hint);
  // Shows the hint as a tooltip while the pointer rests on the control (off by default).
  void SetShowHint(bool show);

  void SetFontHeight(int pixels) { SetFont({TFontStyle::Pixels, pixels}); }
  void SetDefaultFont() { SetFont({TFontStyle::Default, 0}); }
  void SetFont(const TFontStyle& font);
  // The font as GTK draws it on the widget that shows the text.
  const PangoFontDescription* ShownFont() const;

  // The widget that takes the keyboard focus, for the form's tab order; nullptr if none.
  virtual GtkWidget* FocusWidget() const { return nullptr; }

 protected:
  // Widgets that show text take the font here; the default sets it on Widget().
  virtual void ApplyFont(const PangoFontDescription* desc);
  virtual GtkWidget* FontWidget() const { return FWidget; }
  // Lets a control that sizes itself overrule a width and height being set.
  virtual void ConstrainSize(int& /*width*/, int& /*height*/) {}
  // The control was given another width (set, or by its anchors).
  virtual void WidthChanged() {}
  void ReapplyFont();
  // Connects a handler whose user data is this control; disconnected with the control.
  void Connect(gpointer instance, const char* signal, GCallback callback, bool after = false);
  // False while the form is being torn down: handlers then must not call into the window.
  bool Alive() const;

 private:
  friend class TForm;
  void ParentResized(int clientWidth, int clientHeight);
  void RememberEdgeDistances();
  void Place();

  TForm& FForm;
  GtkWidget* FWidget;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  unsigned FAnchors = akDefault;
  int FRightDistance = 0, FBottomDistance = 0;
  bool FVisible = true;
  std::string FHint;
  bool FShowHint = false;
  TFontStyle FFont;
  std::vector<std::pair<gpointer, gulong>> FHandlers;
};

}  // namespace nastro::ui
