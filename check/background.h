// One program checked on a case file off the caller's thread, so that a window stays
// responsive: CheckRules on a thread of its own (which spreads the cases over the
// cores), a stop flag, and a flag the caller polls for the results.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "check/check.h"

namespace nastro {

class TBackgroundCheck {
 public:
  // Starts at once.
  TBackgroundCheck(std::vector<TRule> rules, std::vector<TCase> cases, TCheckOptions options = {});
  // Stops a check still running and waits for its threads.
  ~TBackgroundCheck();
  TBackgroundCheck(const TBackgroundCheck&) = delete;
  TBackgroundCheck& operator=(const TBackgroundCheck&) = delete;

  const std::vector<TRule>& Rules() const { return FRules; }
  const std::vector<TCase>& Cases() const { return FCases; }

  // The results are ready: every case has run (none was stopped).
  bool Done() const { return FDone.load(std::memory_order_acquire); }
  // One per case, in case order; only once Done().
  const std::vector<TCaseResult>& Results() const { return FResults; }

  // Gives up a check still running and waits until its threads have ended (a case
  // running ends within a few milliseconds). Done() stays false then, unless every
  // case had already run.
  void Stop();
  bool Stopped() const { return FStop.load(); }

  // Progress, read from any thread: the cases run so far of Cases().size().
  size_t CasesDone() const { return FCasesDone.load(std::memory_order_relaxed); }
  // The check ended without results: memory ran out. Failed() first, then Error(), an
  // Italian sentence for a message box.
  bool Failed() const { return FFailed.load(std::memory_order_acquire); }
  std::string Error() const {
    return FError.empty() ? "Memoria insufficiente: la verifica si è fermata." : FError;
  }

 private:
  std::vector<TRule> FRules;
  std::vector<TCase> FCases;
  TCheckOptions FOptions;
  std::atomic<bool> FStop{false}, FDone{false}, FFailed{false};
  std::atomic<size_t> FCasesDone{0};
  std::string FError;
  std::vector<TCaseResult> FResults;
  std::thread FThread;  // last: started once everything it reads is in place
};

}  // namespace nastro
