// A drawing area that the wheel zooms around the pointer and a drag moves; a press released
// without dragging is a click. Until the user zooms or moves, the picture is fitted to the view
// at every paint. What is drawn, how it fits and how far it zooms is the subclass's.
#pragma once

#include "ui/toolkit/control.h"

namespace nastro::ui {

class TZoomView : public TControl {
 public:
  explicit TZoomView(TForm& form);

  // Fitted again now and at every paint, until the next zoom or move.
  void Fit();
  bool Fitted() const { return !FUserView; }
  // Zooms by `factor`, keeping the picture's point under (x, y) where it is.
  virtual void ZoomAt(double factor, double x, double y) = 0;
  void PanBy(double dx, double dy);

  static constexpr double kWheelFactor = 1.25;
  static constexpr double kDragSlack = 3;  // a press that moves less than this is a click

 protected:
  // Whether there is anything to zoom, move or click.
  virtual bool HasPicture() const = 0;
  // Sets the scale and the offsets so that the picture fits the view.
  virtual void FitNow() = 0;
  // `area`: the exposed part, in the view's pixels (the painting is clipped to it).
  virtual void Paint(cairo_t* cr, const GdkRectangle& area) = 0;
  virtual void Click(double /*x*/, double /*y*/) {}
  void Redraw() { gtk_widget_queue_draw(Widget()); }
  // ZoomAt calls it when done: the view is the user's from then on.
  void Zoomed() {
    FUserView = true;
    Redraw();
  }

  double FOffsetX = 0, FOffsetY = 0;
  bool FUserView = false;

 private:
  static gboolean Expose(GtkWidget* widget, GdkEventExpose* event, gpointer self);
  static gboolean Scroll(GtkWidget*, GdkEventScroll* event, gpointer self);
  static gboolean Press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean Release(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean Motion(GtkWidget*, GdkEventMotion* event, gpointer self);

  bool FPressed = false, FDragged = false;
  double FPressX = 0, FPressY = 0, FDragX = 0, FDragY = 0;
};

}  // namespace nastro::ui
