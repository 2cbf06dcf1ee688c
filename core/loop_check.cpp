// The loop check: the tape's hash, Brent's tortoise and the search for the loop's start.
#include "core/engine.h"

namespace nastro {

void TMachine::TEngine::EnsureWeights() {
  if (!Weights.empty()) return;
  Weights.assign(Buffer.size(), 0);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int32_t i = 0; i < TapeLength; ++i) {
    // splitmix64
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    Weights[static_cast<size_t>(i) + kPad] = (z ^ (z >> 31)) | 1;
  }
  Prefix.assign(Buffer.size() + 1, 0);
  for (size_t i = 0; i < Buffer.size(); ++i) Prefix[i + 1] = Prefix[i] + Weights[i];
  Probe.Weights = Weights.data();
  Probe.Prefix = Prefix.data();
  Probe.Buffer = Buffer.data();
}

uint64_t TMachine::TEngine::TapeHash() const {
  uint64_t h = 0;
  for (size_t i = kPad; i < kPad + TapeLength; ++i) h += Weights[i] * Buffer[i];
  return h;
}

void TMachine::TEngine::MoveTortoise(const TRegs& r) {
  std::memcpy(Tortoise.data(), Cell(0), sizeof(uint32_t) * TapeLength);
  Probe.Hash = r.Hash;
  Probe.Cell = r.P;
  Probe.State = r.State;
  TortoiseStep = Step;
}

// The weights are in place: the caller hashed the tape with them.
void TMachine::TEngine::StartBrent(const TRegs& r) {
  Tortoise.resize(TapeLength);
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
