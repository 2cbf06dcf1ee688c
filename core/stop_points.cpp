// Stopping points: rules a run stops before. Their entries are marked on the compiled program
// (TCold::Stop), so that they never enter the fast loop and the slower path, where every
// unmarked entry's first use is noted anyway, ends the burst before applying one.
#include <algorithm>
#include <utility>

#include "core/engine.h"

namespace nastro {

void TMachine::SetStopRules(std::vector<bool> marked) {
  TEngine& e = *FEngine;
  if (marked == e.StopRules) return;
  e.StopRules = std::move(marked);
  e.StopsDirty = true;
  const bool any = std::find(e.StopRules.begin(), e.StopRules.end(), true) != e.StopRules.end();
  if (any != e.StopsCompiled) {
    e.StopsCompiled = any;
    e.Program.reset();  // compiled again, with or without travel sweeps
  }
}

void TMachine::PassStopPoint() {
  FEngine->PassStop = true;
}

void TMachine::TEngine::MarkStops(TProgram& prog) {
  bool any = false;
  for (size_t i = 0; i < prog.Entries.size(); ++i) {
    TEntry& entry = prog.Entries[i];
    TCold& cold = prog.Cold[i];
    const int32_t rule = prog.EntryRule[i];
    const bool stop = entry.Kind != kNoRule && rule >= 0 &&
                      static_cast<size_t>(rule) < StopRules.size() && StopRules[rule];
    any |= stop;
    if (stop == static_cast<bool>(cold.Stop)) continue;
    cold.Stop = stop;
    if (stop) {
      entry.NextBase = 0;
    } else if (entry.Used && (entry.Kind == kStep ||
                              ((entry.Kind == kSweep || entry.Kind == kTravel) && !entry.Sweep))) {
      // Applied before it was marked: the fast loop takes it again.
      prog.MakeFast(&entry);
    }
  }
  HasStops = any;
  StopsDirty = false;
  StopsOn = &prog;
}

}  // namespace nastro
