// The loop seen at the very step it happens, for runs made one step at a time (by hand, or at a
// timed speed): every configuration since the reset point is fingerprinted, and the first one
// that equals an earlier one (compared whole, never a guess) gives the smallest μ and λ, those
// the engine's own check finds later. A fast run keeps the engine's cheaper check only.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/machine.h"

namespace nastro {

class TRepeatWatch {
 public:
  // Forgets every configuration seen; the next Observe starts watching from the step the
  // machine stands at (a reset point, or where the rules changed: a repeat counts only under
  // one set of rules).
  void Restart();
  // After the machine reached a step. At the step right after the last one seen: the loop, when
  // this configuration is one seen before. Back to an earlier step: what followed is forgotten.
  // Further on (a fast run, a jump forward): nothing more until the next Restart. Past
  // kMostSteps steps it stops watching too (memory: about 50 bytes a step).
  std::optional<TLoop> Observe(TMachine& machine);
  bool Watching() const { return !FBlind; }
  static constexpr int64_t kMostSteps = 1'000'000;

 private:
  static uint64_t Fingerprint(const TMachine& machine);
  std::vector<uint64_t> FPrints;  // by step, from FFirst
  int64_t FFirst = 0;
  bool FFresh = false;
  std::unordered_multimap<uint64_t, int64_t> FSeen;
  bool FBlind = true;
};

}  // namespace nastro
