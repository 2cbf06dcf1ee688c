/*
 * Helpers that drive the real GTK main loop and read state back from the X server for window
 * tests. RunLoopFor and RunLoopUntil pump gtk_main_iteration_do until a flag or a predicate holds,
 * and the other helpers build on them. WaitMapped polls until the window is viewable, then syncs
 * with the server and lets painting settle. ScreenPixel flushes pending updates before it reads a
 * pixel, and DoubleClick syncs after it sends synthetic button events. StackIndex asks Xlib
 * directly for the order of the root window's children.
 */
#include "ui_test_support.h"

#include <chrono>

// Last: Xlib's macros (None, Expose, ...) would clash with names above.
#include <gdk/gdkx.h>

namespace nastro::ui::test {

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void RunLoopFor(int milliseconds) {
  bool done = false;
  // The one-shot source sets the flag on the stack and returns FALSE, which removes the source, so
  // it never outlives this call.
  g_timeout_add(
      static_cast<guint>(milliseconds),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return FALSE;
      },
      &done);
  while (!done) gtk_main_iteration_do(TRUE);
}

bool RunLoopUntil(const std::function<bool()>& done, int timeoutMilliseconds) {
  const double end = NowMs() + timeoutMilliseconds;
  // A short heartbeat so that the loop never sleeps past a change of done().
  const guint beat = g_timeout_add(
      5, [](gpointer) -> gboolean { return TRUE; }, nullptr);
  // done() is checked once before any iteration, so a condition that already holds returns at once
  // without running the loop.
  bool result = done();
  while (!result && NowMs() < end) {
    gtk_main_iteration_do(TRUE);
    result = done();
  }
  // The 5 ms heartbeat source is removed on every exit path, so it does not keep waking later
  // loops.
  g_source_remove(beat);
  return result;
}

bool WaitMapped(GtkWidget* window, int timeoutMilliseconds) {
  const bool mapped = RunLoopUntil(
      [&] {
        return GTK_WIDGET_MAPPED(window) && window->window != nullptr &&
               gdk_window_is_viewable(window->window);
      },
      timeoutMilliseconds);
  if (!mapped) return false;
  // The sync makes sure the server has handled the map before the 50 ms settle pause.
  gdk_display_sync(gdk_display_get_default());
  RunLoopFor(50);  // exposure and painting
  return true;
}

uint32_t ScreenPixel(GtkWidget* window, int x, int y) {
  gdk_window_process_all_updates();
  gdk_display_sync(gdk_display_get_default());
  GdkPixbuf* pb = gdk_pixbuf_get_from_drawable(nullptr, window->window, nullptr, x, y, 0, 0, 1, 1);
  // 0xFFFFFFFF lies outside every 0xRRGGBB value, so a failed capture cannot be mistaken for a
  // colour.
  if (pb == nullptr) return 0xFFFFFFFF;
  const guchar* p = gdk_pixbuf_get_pixels(pb);
  // The first three bytes of the 1×1 pixbuf are packed as red, green and blue. For example, the
  // bytes FF, 72, 00 give 0xFF7200.
  const uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  g_object_unref(pb);
  return rgb;
}

void DoubleClick(GdkWindow* window, int x, int y) {
  // Two presses close together: GDK makes the second a double click.
  for (int i = 0; i < 2; ++i) {
    gdk_test_simulate_button(window, x, y, 1, GdkModifierType(0), GDK_BUTTON_PRESS);
    gdk_test_simulate_button(window, x, y, 1, GdkModifierType(0), GDK_BUTTON_RELEASE);
  }
  gdk_display_sync(gdk_display_get_default());
  RunLoopFor(50);
}

int StackIndex(GtkWidget* window) {
  Display* display = GDK_WINDOW_XDISPLAY(window->window);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  int index = -1;
  for (unsigned i = 0; i < count; ++i)
    if (children[i] == GDK_WINDOW_XID(window->window)) index = static_cast<int>(i);
  if (children != nullptr) XFree(children);
  return index;
}

}  // namespace nastro::ui::test
