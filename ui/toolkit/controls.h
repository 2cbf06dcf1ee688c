// The fixed controls of a form: buttons, labels, the round indicator, drop-downs and
// scroll boxes.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit/control.h"

namespace nastro::ui {

class TButton : public TControl {
 public:
  explicit TButton(TForm& form);
  std::string Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  void Click();  // as if the user clicked it
  std::function<void()> OnClick;
  GtkWidget* FocusWidget() const override { return Widget(); }

 protected:
  GtkWidget* FontWidget() const override;

 private:
  std::string FCaption;
};

// Left: top left; Centre: centred both ways; MiddleLeft: at the left, centred vertically.
enum class TAlignment { Left, Centre, MiddleLeft };

// A label: text at the top left, or centred both ways; transparent, or opaque on a
// background colour. With AutoSize (the default) its size follows its text.
class TLabel : public TControl {
 public:
  explicit TLabel(TForm& form);
  std::string Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  // What the label shows of a caption (a huge name cut); the whole caption when unset.
  std::function<std::string(const std::string& caption)> ShowAs;
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize);
  // For a label of fixed size: the caption is broken into lines at word ends to fit the
  // width, at most maxLines of them; a longer text ends in "…" (0: one line, never broken).
  void SetWordWrap(int maxLines);
  // The text as shown, with the breaks and the "…" the width calls for.
  std::string ShownText() const;
  // A caption too wide for a label of fixed size ends with "…" where it is cut.
  void SetEllipsis(bool ellipsis);
  void SetAlignment(TAlignment alignment);
  TAlignment Alignment() const { return FAlignment; }
  // Makes the label opaque on this colour.
  void SetColor(TColor color);
  TColor Color() const { return FColor; }
  void SetFontColor(TColor color);
  bool Opaque() const { return FOpaque; }
  GtkWidget* Label() const { return FLabel; }

 protected:
  GtkWidget* FontWidget() const override { return FLabel; }
  void ApplyFont(const PangoFontDescription* desc) override;
  void ConstrainSize(int& width, int& height) override;
  void WidthChanged() override;

 private:
  void FitText() { SetBounds(Left(), Top(), Width(), Height()); }
  void ShowCaption();
  GtkWidget* FLabel;
  std::string FCaption;
  int FMaxLines = 0;
  bool FAutoSize = true;
  TAlignment FAlignment = TAlignment::Left;
  TColor FColor = 0xFFFFFF;
  bool FOpaque = false;
};

// A circle filled with the brush colour and outlined in black, as large as fits.
class TShape : public TControl {
 public:
  explicit TShape(TForm& form);
  TColor BrushColor() const { return FBrush; }
  void SetBrushColor(TColor color);

 private:
  static gboolean Expose(GtkWidget* widget, GdkEventExpose* event, gpointer self);
  TColor FBrush = 0xFFFFFF;
};

enum class TComboStyle {
  DropDown,      // editable: text typed or picked from the list
  DropDownList,  // only an item of the list can be chosen
};

class TComboBox : public TControl {
 public:
  TComboBox(TForm& form, TComboStyle style);
  TComboStyle Style() const { return FStyle; }

  std::string Text() const;
  void SetText(const std::string& text);

  int ItemCount() const;
  std::string Item(int index) const;
  void ItemsClear();
  void ItemsAdd(const std::string& item);
  // Replaces the items with these, filled into the list only when it is about to open (or an
  // item is asked for): one refill of 100,000 items one by one takes minutes, and most lists
  // are never opened before they change again.
  void SetItems(std::shared_ptr<const std::vector<std::string>> items);
  int ItemIndex() const;
  void SetItemIndex(int index);

  void SetFocus();
  bool Focused() const;
  GtkWidget* FocusWidget() const override { return FFocusWidget; }
  GtkWidget* Entry() const { return FEntry; }  // nullptr for a drop-down list

  // Focus entering and leaving the control.
  std::function<void()> OnEnter, OnExit;
  // An item was chosen from the list (not for text set by the program).
  std::function<void()> OnSelect;
  // key may be changed; 0 swallows the key.
  std::function<void(int& key, unsigned shift)> OnKeyDown;
  // delta +120 per notch away from the user, -120 toward; handled stops the control
  // and its scroll box from acting on the wheel themselves.
  std::function<void(unsigned shift, int delta, int x, int y, bool& handled)> OnMouseWheel;

 protected:
  void ApplyFont(const PangoFontDescription* desc) override;
  GtkWidget* FontWidget() const override { return FEntry != nullptr ? FEntry : Widget(); }

 private:
  static void Changed(GtkComboBox* combo, gpointer self);
  static gboolean FocusIn(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean FocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean KeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean Scroll(GtkWidget*, GdkEventScroll* event, gpointer self);
  static gboolean ButtonEvent(GtkWidget*, GdkEvent* event, gpointer self);
  // Puts pending items into the list, in one new store.
  void FillPending() const;

  TComboStyle FStyle;
  mutable std::shared_ptr<const std::vector<std::string>> FPending;
  GtkWidget* FEntry = nullptr;
  GtkWidget* FFocusWidget = nullptr;
  GtkCellRenderer* FRenderer = nullptr;
  int FUpdating = 0;  // >0 while the program itself changes text or items
};

// A scroll box: a GtkScrolledWindow around a GtkLayout that holds the content.
class TScrollBox : public TControl {
 public:
  explicit TScrollBox(TForm& form);
  GtkWidget* ScrolledWindow() const { return Widget(); }
  GtkWidget* Layout() const { return FLayout; }

  void SetContentSize(int width, int height);
  // Moves the content by dx, dy pixels (negative dy: content up, toward its end),
  // kept within the scroll range.
  void ScrollBy(int dx, int dy);
  int ScrollX() const;
  int ScrollY() const;

  // As for TComboBox; handled keeps the box from scrolling by itself.
  std::function<void(unsigned shift, int delta, int x, int y, bool& handled)> OnMouseWheel;
  GtkWidget* FocusWidget() const override { return Widget(); }

 private:
  static gboolean Scroll(GtkWidget*, GdkEventScroll* event, gpointer self);
  GtkWidget* FLayout;
};

}  // namespace nastro::ui
