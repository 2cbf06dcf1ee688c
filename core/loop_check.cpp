// The loop check: the tape's hash, Brent's tortoise and the search for the loop's start.
#include "core/engine.h"

namespace nastro {

namespace {

// Per buffer cell, guards 0; the same for every machine, so made once for all of them
// (a class's checker runs thousands), when a first loop check starts.
const std::vector<uint64_t>& SharedWeights() {
  static const std::vector<uint64_t> weights = [] {
    std::vector<uint64_t> w(TapeLength + 2 * kPad, 0);
    // Each cell's index mixed on its own (no chain from one weight to the next, so the
    // loop runs at vector speed at every start); odd, so that no weight cancels a change
    // of symbol.
    for (int32_t i = 0; i < TapeLength; ++i) {
      uint64_t x = (static_cast<uint64_t>(i) + 1) * 0x9E3779B97F4A7C15ull;
      x = (x ^ (x >> 31)) * 0xBF58476D1CE4E5B9ull;
      w[static_cast<size_t>(i) + kPad] = (x ^ (x >> 29)) | 1;
    }
    return w;
  }();
  return weights;
}

}  // namespace

void TMachine::TEngine::EnsureWeights() {
  Probe.Weights = SharedWeights().data();
  Probe.Buffer = Buffer.data();
}

const uint64_t* TMachine::TEngine::EnsurePrefix() {
  static const std::vector<uint64_t> prefix = [] {
    const std::vector<uint64_t>& weights = SharedWeights();
    std::vector<uint64_t> p(weights.size() + 1, 0);
    for (size_t i = 0; i < weights.size(); ++i) p[i + 1] = p[i] + weights[i];
    return p;
  }();
  return prefix.data();
}

namespace {

// Whether `count` cells from index `first` (round the tape) of `tape` equal `other`'s
// (laid out the same way when `otherFirst` is first, or from its start when it is -1).
bool SameCells(const uint32_t* tape, int32_t first, int32_t count, const uint32_t* other,
               bool otherFromStart) {
  const int32_t head = std::min(count, TapeLength - first);
  const uint32_t* a = other + (otherFromStart ? 0 : first);
  const uint32_t* b = other + (otherFromStart ? head : 0);
  return std::memcmp(tape + first, a, sizeof(uint32_t) * head) == 0 &&
         std::memcmp(tape, b, sizeof(uint32_t) * (count - head)) == 0;
}

}  // namespace

// Only the cells the head has reached since the reset point can differ from it: those
// are copied, the others are compared with the tape at the reset point (the first
// checkpoint) when a hare matches.
void TMachine::TEngine::MoveTortoise(const TRegs& r) {
  const TReach reach = ReachOf(r);
  const int64_t span = reach.Max - reach.Min + 1;
  const int32_t count = span >= TapeLength ? TapeLength : static_cast<int32_t>(span);
  TortoiseFirst = count == TapeLength ? 0 : TapeIndex(reach.Min);
  Tortoise.resize(static_cast<size_t>(count));
  const int32_t head = std::min(count, TapeLength - TortoiseFirst);
  std::memcpy(Tortoise.data(), Cell(TortoiseFirst), sizeof(uint32_t) * head);
  std::memcpy(Tortoise.data() + head, Cell(0), sizeof(uint32_t) * (count - head));
  Probe.Hash = r.Hash;
  Probe.Cell = r.P;
  Probe.State = r.State;
  Probe.Base = r.Base;
  TortoiseStep = Step;
}

bool TMachine::TEngine::ConfirmProbe() const {
  const int32_t count = static_cast<int32_t>(Tortoise.size());
  if (!SameCells(Cell(0), TortoiseFirst, count, Tortoise.data(), true)) return false;
  if (count == TapeLength) return true;
  // The rest, from the cell after the tortoise's last one round to its first.
  const uint32_t* reset = Checkpoints.front().Cells.data();
  return SameCells(Cell(0), TapeIndex(int64_t{TortoiseFirst} + count), TapeLength - count, reset,
                   false);
}

// The weights are in place: the caller hashed the tape with them.
void TMachine::TEngine::StartBrent(const TRegs& r) {
  MoveTortoise(r);
  Power = 1;
  BrentActive = true;
}

// The smallest t from the start of the current rules with configuration t equal to
// configuration t + lambda; the current step proves it holds for Step - lambda.
int64_t TMachine::TEngine::FindMu(int64_t lambda) {
  int64_t lo = EpochStart(), hi = Step - lambda;
  std::vector<uint32_t> a, b;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    int32_t ha = 0, hb = 0;
    std::string sa, sb;
    Rebuild(mid, a, ha, sa);
    Rebuild(mid + lambda, b, hb, sb);
    const bool same = ha == hb && sa == sb && a == b;
    if (same)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace nastro
