/*
 * Detects, at the very step it happens, that the machine's configuration equals one already seen
 * since the last Restart. Observe fingerprints each new step into FPrints (indexed by step minus
 * FFirst) and FSeen (print to step). A print already in FSeen triggers a whole comparison: the
 * machine is moved back to each matching step and then returned. Stepping back trims both tables
 * to the step reached, while a forward gap or passing kMostSteps leaves the watch blind. A default
 * watch starts blind, so Restart must come before any Observe.
 */
#include "core/repeat_watch.h"

#include <functional>
#include <string>
#include <vector>

namespace nastro {

namespace {

struct TConfiguration {
  std::string State;
  int32_t Head = 0;
  std::vector<const std::string*> Cells;  // the engine hands out one string per name
};

// Copies state and head but keeps each cell as an address, so a snapshot taken before GoToStep
// still reads its own names afterwards.
TConfiguration Take(const TMachine& m) {
  TConfiguration c{m.CurrentState(), m.HeadPos(), {}};
  c.Cells.reserve(TapeLength);
  for (int32_t i = 0; i < TapeLength; ++i) c.Cells.push_back(&m.WorkCell(i));
  return c;
}

// Compares cell names by value through the pointers, so equal names at different addresses still
// count as equal.
bool Same(const TConfiguration& a, const TConfiguration& b) {
  if (a.State != b.State || a.Head != b.Head) return false;
  for (int32_t i = 0; i < TapeLength; ++i)
    if (*a.Cells[i] != *b.Cells[i]) return false;
  return true;
}

}  // namespace

void TRepeatWatch::Restart() {
  FPrints.clear();
  FSeen.clear();
  FBlind = false;
  FFresh = true;
}

// Equal configurations always give equal prints, but different ones may collide, which is why
// Observe compares whole before reporting. Blank cells are skipped. The rotate-and-multiply after
// each non-blank cell makes the cell's position and order matter.
uint64_t TRepeatWatch::Fingerprint(const TMachine& m) {
  uint64_t h = std::hash<std::string>{}(m.CurrentState()) * 0x9E3779B97F4A7C15ULL ^
               static_cast<uint64_t>(m.HeadPos());
  for (int32_t i = 0; i < TapeLength; ++i) {
    const std::string& cell = m.WorkCell(i);
    if (cell.empty()) continue;
    h ^= (std::hash<std::string>{}(cell) + static_cast<uint64_t>(i) * 0xC2B2AE3D27D4EB4FULL) *
         0x165667B19E3779F9ULL;
    h = (h << 27 | h >> 37) * 0x94D049BB133111EBULL;
  }
  return h;
}

std::optional<TLoop> TRepeatWatch::Observe(TMachine& m) {
  if (FBlind) return std::nullopt;
  const int64_t step = m.Steps();
  // The first Observe after Restart fixes step zero of the tables at the machine's current step.
  if (FFresh) {
    FFresh = false;
    FFirst = step;
  }
  // The next step the tables expect: with FFirst 10 and 3 prints, steps 10 to 12 are known and
  // known is 13.
  const int64_t known = FFirst + static_cast<int64_t>(FPrints.size());
  if (step < FFirst) {
    // Back before the watch began: nothing known there.
    FBlind = true;
    return std::nullopt;
  }
  if (step < known) {
    // Back in the history: the steps after this one may be made again otherwise.
    for (int64_t s = known - 1; s > step; --s) {
      auto [first, last] = FSeen.equal_range(FPrints[static_cast<size_t>(s - FFirst)]);
      for (auto it = first; it != last; ++it)
        if (it->second == s) {
          FSeen.erase(it);
          break;
        }
    }
    FPrints.resize(static_cast<size_t>(step - FFirst + 1));
    return std::nullopt;
  }
  // A skipped step would leave a gap in the by-step table, so watching stops and the memory is
  // freed.
  if (step > known || step - FFirst >= kMostSteps) {
    FBlind = true;
    FPrints.clear();
    FSeen.clear();
    return std::nullopt;
  }
  const uint64_t print = Fingerprint(m);
  std::optional<TLoop> loop;
  auto [first, last] = FSeen.equal_range(print);
  if (first != last) {
    // Compared whole: configuration `step` against each earlier one with the same print.
    const TConfiguration now = Take(m);
    for (auto it = first; it != last && !loop; ++it) {
      const int64_t earlier = it->second;
      // A step the machine cannot return to is passed over, not compared.
      if (!m.GoToStep(earlier)) continue;
      if (Same(Take(m), now)) loop = TLoop{earlier, step - earlier, step};
    }
    // Returns the machine to the observed step whatever the comparisons did.
    m.GoToStep(step);
  }
  // Recorded even when a loop is found, so a later Observe of the next step still lines up with
  // FPrints.
  FPrints.push_back(print);
  FSeen.emplace(print, step);
  return loop;
}

}  // namespace nastro
