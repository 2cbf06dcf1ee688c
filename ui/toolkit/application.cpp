/*
 * Keeps one application object, made on first use, over the GTK main loop and default display;
 * error reports go to the dialogs set with SetDialogs, else to a GTK set kept for the program's
 * life.
 */
#include "ui/toolkit/application.h"

#include <gtk/gtk.h>

#include "ui/toolkit/dialogs.h"

namespace nastro::ui {

TApplication& Application() {
  static TApplication application;
  return application;
}

void TApplication::ProcessMessages() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void TApplication::Sleep(int milliseconds) {
  // Widened before multiplying so large waits don't overflow int; zero or negative waits return at
  // once.
  if (milliseconds > 0) g_usleep(static_cast<gulong>(milliseconds) * 1000);
}

void TApplication::Sync() {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
}

void TApplication::Run() {
  gtk_main();
}

void TApplication::Terminate() {
  // gtk_main_quit needs a running loop, so it is only asked while one runs.
  if (gtk_main_level() > 0) gtk_main_quit();
}

TDialogs& TApplication::Dialogs() {
  static TGtkDialogs gtkDialogs;
  // The GTK set is built on the first call even when other dialogs are set.
  return FDialogs != nullptr ? *FDialogs : gtkDialogs;
}

void TApplication::ShowException(const std::string& message) {
  try {
    Dialogs().MessageBox(message, "Errore", MB_OK | MB_ICONERROR);
  } catch (...) {
    // Nothing is left to report to.
  }
}

}  // namespace nastro::ui
