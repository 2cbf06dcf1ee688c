/*
 * Connects a drawing area's paint, wheel and button events to the subclass's FitNow, Paint, ZoomAt
 * and Click. Press records where button 1 went down. Motion turns the press into a drag only once
 * the pointer has moved kDragSlack away, then pans by each step. Release reports a click only for
 * a press that never became a drag.
 */
#include "ui/toolkit/zoom_view.h"

#include <cmath>

#include "ui/toolkit/application.h"

namespace nastro::ui {

TZoomView::TZoomView(TForm& form) : TControl(form, gtk_drawing_area_new()) {
  // With the button-1 motion mask, motion events arrive only while button 1 is held, which is when
  // Motion can pan.
  gtk_widget_add_events(Widget(), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_BUTTON1_MOTION_MASK | GDK_SCROLL_MASK);
  Connect(Widget(), "expose-event", G_CALLBACK(Expose));
  Connect(Widget(), "scroll-event", G_CALLBACK(Scroll));
  Connect(Widget(), "button-press-event", G_CALLBACK(Press));
  Connect(Widget(), "button-release-event", G_CALLBACK(Release));
  Connect(Widget(), "motion-notify-event", G_CALLBACK(Motion));
}

void TZoomView::Fit() {
  FUserView = false;
  FitNow();
  Redraw();
}

void TZoomView::PanBy(double dx, double dy) {
  FOffsetX += dx;
  FOffsetY += dy;
  FUserView = true;
  Redraw();
}

gboolean TZoomView::Expose(GtkWidget* widget, GdkEventExpose* event, gpointer self) {
  auto* view = static_cast<TZoomView*>(self);
  if (!view->Alive()) return FALSE;
  cairo_t* cr = gdk_cairo_create(widget->window);
  gdk_cairo_region(cr, event->region);
  cairo_clip(cr);
  Guarded([&] {
    // While the view is not the user's, every paint fits again, so a resized view stays fitted.
    if (!view->FUserView) view->FitNow();
    view->Paint(cr, event->area);
  });
  cairo_destroy(cr);
  return TRUE;
}

gboolean TZoomView::Scroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
  auto* view = static_cast<TZoomView*>(self);
  // The wheel event is consumed even when there is nothing to zoom.
  if (!view->Alive() || !view->HasPicture()) return TRUE;
  if (event->direction == GDK_SCROLL_UP)
    view->ZoomAt(kWheelFactor, event->x, event->y);
  else if (event->direction == GDK_SCROLL_DOWN)
    view->ZoomAt(1 / kWheelFactor, event->x, event->y);
  return TRUE;
}

gboolean TZoomView::Press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* view = static_cast<TZoomView*>(self);
  // Double- and triple-click events are skipped, so they do not restart the press state.
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) {
    view->FPressed = true;
    view->FDragged = false;
    view->FPressX = view->FDragX = event->x;
    view->FPressY = view->FDragY = event->y;
  }
  return TRUE;
}

gboolean TZoomView::Release(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* view = static_cast<TZoomView*>(self);
  if (event->button != 1 || !view->FPressed) return TRUE;
  view->FPressed = false;
  // The press is over even when no click follows.
  if (view->FDragged || !view->Alive() || !view->HasPicture()) return TRUE;
  Guarded([&] { view->Click(event->x, event->y); });
  return TRUE;
}

gboolean TZoomView::Motion(GtkWidget*, GdkEventMotion* event, gpointer self) {
  auto* view = static_cast<TZoomView*>(self);
  if (!view->Alive() || !view->FPressed || !view->HasPicture()) return TRUE;
  // For a press at (10, 10), a pointer at (12, 11) is about 2.24 away, which is under 3, so
  // nothing moves. At (13, 10) the drag starts and the picture pans by 3 pixels.
  if (!view->FDragged &&
      std::hypot(event->x - view->FPressX, event->y - view->FPressY) < kDragSlack)
    return TRUE;
  view->FDragged = true;
  view->PanBy(event->x - view->FDragX, event->y - view->FDragY);
  view->FDragX = event->x;
  view->FDragY = event->y;
  return TRUE;
}

}  // namespace nastro::ui
