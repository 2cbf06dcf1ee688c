// One run of a machine from its current configuration to a halt, a proven endless
// loop or a step limit: what nastro-run does after loading its files, for any caller
// that must run a machine exactly as a single run would (a batch checker).
#pragma once

#include <cstdint>
#include <string>

#include "core/machine.h"

namespace nastro {

struct TRunOptions {
  int64_t MaxSteps = 0;   // 0: no limit
  bool LoopCheck = true;  // prove endless loops (and stop there)
};

enum class TRunEnd {
  Halt,   // no rule applies (also when that happens exactly at the step limit)
  Limit,  // MaxSteps steps made and a rule still applies
  Loop,   // an endless loop was proven
};

struct TRunResult {
  TRunEnd End = TRunEnd::Halt;
  // Steps made; for a loop, the step at which the repetition was proven.
  int64_t Steps = 0;
  // End == Loop: the loop, counted from the configuration the run started from.
  int64_t Mu = 0;
  int64_t Lambda = 0;
  // End == Halt: the state and the symbol for which no rule exists.
  THalt Halt;
};

// Makes the current configuration a reset point (see TMachine::RestartHistory), then
// runs in fast mode until the machine halts, a loop is proven (with options.LoopCheck)
// or options.MaxSteps steps are made. The machine is left where the run ended, its
// history, step count and used rules describing the run.
TRunResult RunMachine(TMachine& machine, const TRunOptions& options);

}  // namespace nastro
