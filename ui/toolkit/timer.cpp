#include "ui/toolkit/timer.h"

#include "ui/toolkit/application.h"

namespace nastro::ui {

TTimer::~TTimer() {
  Stop();
}

void TTimer::SetInterval(int milliseconds) {
  if (milliseconds == FInterval) return;
  FInterval = milliseconds;
  if (FEnabled) {
    Stop();
    Start();
  }
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;  // an enabled timer keeps its countdown
  FEnabled = enabled;
  if (enabled)
    Start();
  else
    Stop();
}

void TTimer::Start() {
  if (FInterval <= 0) return;
  FClock = TManualClock::Current;
  if (FClock != nullptr) {
    FSource = FClock->Add(this, FInterval);
  } else {
    FSource = g_timeout_add(static_cast<guint>(FInterval), Tick, this);
  }
}

void TTimer::Stop() {
  if (FSource != 0) {
    if (FClock != nullptr) {
      FClock->Remove(FSource);
    } else {
      g_source_remove(FSource);
    }
  }
  FSource = 0;
  FClock = nullptr;
}

TManualClock* TManualClock::Current = nullptr;

TManualClock::TManualClock() {
  Current = this;
}

TManualClock::~TManualClock() {
  if (Current == this) Current = nullptr;
}

unsigned TManualClock::Add(TTimer* timer, int interval) {
  const unsigned id = FNextId++;
  FDue.push_back({FNow + interval, timer, id});
  return id;
}

void TManualClock::Remove(unsigned id) {
  std::erase_if(FDue, [id](const TDue& d) { return d.Id == id; });
}

void TManualClock::Advance(int milliseconds) {
  const int64_t until = FNow + milliseconds;
  for (;;) {
    auto next = FDue.end();
    for (auto it = FDue.begin(); it != FDue.end(); ++it)
      if (it->At <= until && (next == FDue.end() || it->At < next->At)) next = it;
    if (next == FDue.end()) break;
    const TDue due = *next;
    FNow = due.At;
    TTimer* timer = due.Timer;
    if (timer->OnTimer) Guarded(timer->OnTimer);
    // Still counting with the same id: the next period starts now, as GLib's timeouts do.
    for (TDue& d : FDue)
      if (d.Id == due.Id) d.At = FNow + timer->FInterval;
  }
  FNow = until;
}

gboolean TTimer::Tick(gpointer self) {
  auto* timer = static_cast<TTimer*>(self);
  const guint me = g_source_get_id(g_main_current_source());
  if (timer->OnTimer) Guarded(timer->OnTimer);
  // The handler may have disabled the timer, or disabled and enabled it again: then this
  // source is already removed and a new one counts down.
  return timer->FSource == me ? TRUE : FALSE;
}

}  // namespace nastro::ui
