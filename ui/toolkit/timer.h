// A timer on the GLib main loop. Enabling a timer that is already enabled leaves its
// countdown running; a tick never starts while the same timer's handler still runs.
#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace nastro::ui {

class TTimer;

// A clock the tests drive by hand. While one exists, timers enabled from then on count on it
// instead of on GLib's clock, and fire only inside Advance: a test of timing then holds on a
// machine however busy. Destroy every timer that counts on it before the clock.
class TManualClock {
 public:
  TManualClock();
  ~TManualClock();
  TManualClock(const TManualClock&) = delete;
  TManualClock& operator=(const TManualClock&) = delete;

  // Milliseconds since the clock was made.
  int64_t Now() const { return FNow; }
  // Moves the clock on, firing every timer that falls due, in order of their due times.
  void Advance(int milliseconds);

 private:
  friend class TTimer;
  static TManualClock* Current;
  struct TDue {
    int64_t At;
    TTimer* Timer;
    unsigned Id;
  };
  unsigned Add(TTimer* timer, int interval);
  void Remove(unsigned id);
  std::vector<TDue> FDue;
  int64_t FNow = 0;
  unsigned FNextId = 1;
};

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
  friend class TManualClock;
  TManualClock* FClock = nullptr;  // counting on a test's clock: FSource is its id there
};

}  // namespace nastro::ui
