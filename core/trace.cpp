/*
 * Builds a sampled picture of the history. A second machine started from step 0's configuration is
 * run forward once, with a row read at each sampled step. If it cannot reach a row's step, or ends
 * different from the machine's last configuration, every row is read again by moving the original
 * machine to its step. The columns join the head's reach with the cells filled at step 0, and each
 * cell is stored as a 16-bit index handed out by TSymbolIndex.
 */
#include "core/trace.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace nastro {

namespace {

// The shortest circular run holding both runs.
TTapeRun Union(const TTapeRun& a, const TTapeRun& b) {
  if (a.Count >= TapeLength || b.Count >= TapeLength) return {a.First, TapeLength};
  // Where b starts, counted from a's start through TapeIndex. On a tape of 100, a = {98, 4} and b
  // = {1, 2} give 3; start 3 spans 0..4 (length 5) and start -97 spans length 101, so the result
  // is {98, 5}.
  const int64_t ob = TapeIndex(int64_t{b.First} - a.First);
  int64_t best = 0, bestLength = std::numeric_limits<int64_t>::max();
  // Tries b placed after a and b placed before a, keeping the shorter span.
  for (const int64_t start : {ob, ob - TapeLength}) {
    const int64_t lo = std::min<int64_t>(0, start);
    const int64_t hi = std::max<int64_t>(a.Count - 1, start + b.Count - 1);
    if (hi - lo + 1 < bestLength) {
      best = lo;
      bestLength = hi - lo + 1;
    }
  }
  // A span as long as the tape is reported as the whole tape from a's start.
  if (bestLength >= TapeLength) return {a.First, TapeLength};
  return {TapeIndex(a.First + best), static_cast<int32_t>(bestLength)};
}

// Symbol names to the trace's indices: the engine hands out one string per name, so its address
// is looked up first among the few seen last.
class TSymbolIndex {
 public:
  explicit TSymbolIndex(TTrace& trace) : FTrace(trace) {
    // Index 0 is always the blank, so blank cells need no lookup.
    trace.Symbols = {""};
    FByName.emplace("", 0);
  }
  uint16_t Of(const std::string& name) {
    // FRecent is filled only by the first 16 lookups and never replaced, so later names go through
    // the map.
    for (const auto& [address, index] : FRecent)
      if (address == &name) return index;
    uint16_t index = 0;
    if (const auto it = FByName.find(name); it != FByName.end()) {
      index = it->second;
    } else if (FTrace.Symbols.size() < 0xFFFF) {
      index = static_cast<uint16_t>(FTrace.Symbols.size());
      FTrace.Symbols.push_back(name);
      FByName.emplace(name, index);
    } else {
      // Past 65,535 symbols, every new name shares index 0xFFFF. The "…" entry is appended once so
      // that index exists in Symbols. Such names are never added to FByName.
      index = 0xFFFF;
      if (FTrace.Symbols.size() == 0xFFFF) FTrace.Symbols.push_back("…");
    }
    if (FRecent.size() < 16) FRecent.emplace_back(&name, index);
    return index;
  }

 private:
  TTrace& FTrace;
  std::unordered_map<std::string, uint16_t> FByName;
  std::vector<std::pair<const std::string*, uint16_t>> FRecent;
};

void ReadRow(const TMachine& m, TTrace& trace, TSymbolIndex& symbols) {
  const TTapeRun& cols = trace.Columns;
  for (int32_t c = 0; c < cols.Count; ++c)
    trace.Cells.push_back(symbols.Of(m.WorkCell(TapeIndex(int64_t{cols.First} + c))));
  // The head's offset from the first column, taken around the tape; one at or past Count lies
  // outside the columns and is stored as -1.
  const int32_t head = TapeIndex(int64_t{m.HeadPos()} - cols.First);
  trace.Heads.push_back(head < cols.Count ? head : -1);
}

bool SameConfiguration(const TMachine& a, const TMachine& b) {
  if (a.CurrentState() != b.CurrentState() || a.HeadPos() != b.HeadPos()) return false;
  for (int32_t i = 0; i < TapeLength; ++i)
    if (a.WorkCell(i) != b.WorkCell(i)) return false;
  return true;
}

}  // namespace

int64_t TraceRowStep(size_t row, size_t rows, int64_t last) {
  if (rows <= 1) return 0;
  // The product is taken in 128 bits so that it cannot overflow. With rows 5 and last 10, rows 0
  // to 4 give steps 0, 2, 5, 7 and 10; one row or none gives step 0.
  return static_cast<int64_t>(static_cast<__int128>(row) * last / static_cast<int64_t>(rows - 1));
}

TTrace TraceHistory(TMachine& machine, const TTraceLimits& limits) {
  TTrace trace;
  const int64_t here = machine.Steps();
  const int64_t last = machine.HighestStep();
  trace.LastStep = last;
  machine.GoToStep(last);
  // Read at the last step, the head's reach covers the whole history.
  const TTapeRun reach = machine.HeadReach();

  // A second machine in the configuration of step 0, keeping no history of its own.
  machine.GoToStep(0);
  TMachine run;
  run.SetHistorySpacing(std::numeric_limits<int64_t>::max() / 4, 2);
  run.SetRules(machine.Rules());
  bool filled = false;
  for (int32_t i = 0; i < TapeLength; ++i) {
    const std::string& cell = machine.WorkCell(i);
    // Blank cells are not copied; `filled` records whether step 0 held anything that must widen
    // the columns.
    if (cell.empty()) continue;
    run.SetWorkCell(i, cell);
    filled = true;
  }
  run.SetHeadPos(machine.HeadPos());
  run.SetCurrentState(machine.CurrentState());
  run.RestartHistory();
  run.FFastMode = true;
  trace.Columns = reach;
  if (filled)
    trace.Columns =
        Union(reach, FindContentRun([&](int32_t i) { return !machine.WorkCell(i).empty(); }));

  const size_t columns = static_cast<size_t>(trace.Columns.Count);
  const auto steps = static_cast<uint64_t>(last) + 1;
  size_t rows = std::min<uint64_t>(steps, std::max<size_t>(limits.MaxRows, 1));
  // The cell cap is applied without dropping below 2 rows (or 1 for a one-step history), so the
  // first and last steps stay. With 100,000 columns and the default cap, 167 rows remain.
  rows = std::min(rows, std::max<size_t>(limits.MaxCells / columns, std::min<uint64_t>(steps, 2)));
  trace.Steps.reserve(rows);
  trace.Heads.reserve(rows);
  trace.Cells.reserve(rows * columns);
  TSymbolIndex symbols(trace);

  bool same = true;
  for (size_t k = 0; k < rows && same; ++k) {
    const int64_t step = TraceRowStep(k, rows, last);
    while (run.Steps() < step) {
      const TBurstResult r = run.RunBurst(std::chrono::hours(1), step - run.Steps());
      // A burst may end early for other reasons and the while loop resumes. A NoRule end short of
      // the target means the current rules cannot replay the history.
      if (r.End == TBurstEnd::NoRule && run.Steps() < step) {
        same = false;
        break;
      }
    }
    trace.Steps.push_back(step);
    ReadRow(run, trace, symbols);
  }
  machine.GoToStep(last);
  // The end of the replay must match the machine's own last configuration; otherwise the rows are
  // rebuilt. `symbols` keeps the indices already handed out.
  if (!same || !SameConfiguration(run, machine)) {
    // The rules changed during the run: each row from the machine's own history.
    trace.Steps.clear();
    trace.Heads.clear();
    trace.Cells.clear();
    for (size_t k = 0; k < rows; ++k) {
      const int64_t step = TraceRowStep(k, rows, last);
      machine.GoToStep(step);
      trace.Steps.push_back(step);
      ReadRow(machine, trace, symbols);
    }
  }
  // The machine goes back to the step it stood at before tracing.
  machine.GoToStep(here);
  return trace;
}

}  // namespace nastro
