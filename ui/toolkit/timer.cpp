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
  if (FInterval > 0) FSource = g_timeout_add(static_cast<guint>(FInterval), Tick, this);
}

void TTimer::Stop() {
  if (FSource != 0) g_source_remove(FSource);
  FSource = 0;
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
