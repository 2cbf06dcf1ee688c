// Shared by the programs that measure the window under Xvfb: a millisecond clock, the
// resident memory, letting GTK finish everything it has to do, and dialogs that never show.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "ui/toolkit/dialogs.h"

namespace nastro::measure {

using TClock = std::chrono::steady_clock;

inline double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Resident memory of the process, in MB.
inline double ResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
  }
  return 0;
}

// Handles every pending event and finishes drawing.
inline void Drain() {
  for (int round = 0; round < 3; ++round) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_window_process_all_updates();
    gdk_display_sync(gdk_display_get_default());
  }
}

// Opens the display; says so and fails when there is none.
inline bool InitDisplay(int& argc, char**& argv) {
  if (gtk_init_check(&argc, &argv)) return true;
  std::fprintf(stderr, "no X display\n");
  return false;
}

// Answers every question with `Answer` and every "Apri" with `OpenPath` (cancelled if
// none); cancels every "Salva"; opens no web page.
class TQuietDialogs : public ui::TDialogs {
 public:
  int Answer = ui::IDNO;
  std::optional<std::string> OpenPath;
  int MessageBox(const std::string&, const std::string&, int) override { return Answer; }
  std::optional<std::string> OpenFile(const ui::TFileDialogOptions&) override { return OpenPath; }
  std::optional<std::string> SaveFile(const ui::TFileDialogOptions&) override { return {}; }
  void OpenUrl(const std::string&) override {}
};

}  // namespace nastro::measure
