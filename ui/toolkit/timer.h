// A timer on the GLib main loop. Enabling a timer that is already enabled leaves its
// countdown running; a tick never starts while the same timer's handler still runs.
#pragma once

#include <glib.h>

#include <functional>

namespace nastro::ui {

class TTimer {
 public:
  TTimer() = default;
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int Interval() const { return FInterval; }
  // A new interval restarts the countdown of an enabled timer.
  void SetInterval(int milliseconds);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);

  std::function<void()> OnTimer;

 private:
  static gboolean Tick(gpointer self);
  void Start();
  void Stop();

  int FInterval = 1000;
  bool FEnabled = false;
  guint FSource = 0;  // 0 while disabled, or enabled with an interval of 0 (never fires)
};

}  // namespace nastro::ui
