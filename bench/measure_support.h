// Shared by the programs that measure the window under Xvfb: a millisecond clock, the
// resident memory, and letting GTK finish everything it has to do.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <string>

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

}  // namespace nastro::measure
