/*
 * Runs a machine in fast mode through repeated bursts until it halts, a loop is proven or the step
 * limit is spent, and maps the outcome onto TRunResult.
 */
#include "core/run.h"

#include <chrono>
#include <limits>

namespace nastro {

TRunResult RunMachine(TMachine& machine, const TRunOptions& options) {
  // A MaxSteps of 0 becomes the largest int64_t, so the while loop is bounded only by halts and
  // loops.
  const int64_t limit =
      options.MaxSteps == 0 ? std::numeric_limits<int64_t>::max() : options.MaxSteps;
  machine.RestartHistory();
  machine.SetLoopCheck(options.LoopCheck);
  machine.FFastMode = true;
  TRunResult result;
  result.End = TRunEnd::Limit;
  while (result.Steps < limit) {
    // Each burst is allowed only the steps still left, so the total never passes the limit; the
    // hour bounds one burst's time.
    const TBurstResult burst = machine.RunBurst(std::chrono::hours(1), limit - result.Steps);
    result.Steps += burst.Steps;
    if (burst.End == TBurstEnd::NoRule) {
      result.End = TRunEnd::Halt;
      break;
    }
    if (burst.End == TBurstEnd::Loop) {
      const TLoop loop = *machine.Loop();
      result.End = TRunEnd::Loop;
      result.Mu = loop.Mu;
      result.Lambda = loop.Lambda;
      // Returns early so the halt check below cannot overwrite the loop result.
      return result;
    }
  }
  // The limit reached exactly where no rule matches any more is a halt as well.
  if (const std::optional<THalt> halt = machine.HaltReason()) {
    result.End = TRunEnd::Halt;
    result.Halt = *halt;
  }
  return result;
}

}  // namespace nastro
