// The Turing machine's data and its execution: rule list, the two circular
// tapes, head, states, the sorted lists of known states and symbols.
// Plain C++; the window holds one TMachine and works through it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/name.h"

namespace nastro {

// 99999 cells, not 100000: every index is taken modulo this.
constexpr int32_t TapeLength = 99999;

// Five names: a program of millions of rules holds each distinct text once.
struct TRule {
  TName CurState;
  TName ReadSym;  // "" is the blank
  TName NextState;
  TName WriteSym;  // "" is the blank
  TName Move;      // ">" right, "<" left, anything else stays
  bool operator==(const TRule&) const = default;
};

// Cell index for any k reached by counting outwards from the head (k >= -TapeLength).
inline int32_t TapeIndex(int64_t k) {
  return static_cast<int32_t>((k % TapeLength + TapeLength) % TapeLength);
}
inline int32_t TapeRight(int32_t h) {
  return h == TapeLength - 1 ? 0 : h + 1;
}
inline int32_t TapeLeft(int32_t h) {
  return h == 0 ? TapeLength - 1 : h - 1;
}

// One run of cells walked upward modulo TapeLength: First, First+1, ... (Count cells).
struct TTapeRun {
  int32_t First = 0;
  int32_t Count = 1;
  int32_t Last() const { return TapeIndex(int64_t{First} + Count - 1); }
  bool operator==(const TTapeRun&) const = default;
};

// The shortest circular run holding every non-empty cell of a tape: the complement
// of its widest run of blank cells. For an all-blank tape {0, 1}. When the first and
// last non-empty cells lie less than 50000 apart this is exactly first..last.
template <typename IsFilled>
TTapeRun FindContentRun(IsFilled&& isFilled);

// How a burst ended.
enum class TBurstEnd {
  NoRule,       // the last search found no matching rule
  FastModeOff,  // a rule was applied and FFastMode was false afterwards
  TimeUp,       // the time slice passed (FFastMode still true)
  StepLimit,    // maxSteps rules were applied (FFastMode still true)
  Loop,         // only with the loop check on: the configuration reached repeats an
                // earlier one, so the machine never halts (see TMachine::Loop)
  StopPoint,    // the rule that applies next is a stopping point (SetStopRules): not applied
};

// Why the machine cannot step: no rule is written for this state and this symbol
// under the head ("" is the blank).
struct THalt {
  std::string State;
  std::string Symbol;
  bool operator==(const THalt&) const = default;
};

// An endless loop, proven: the configuration (state, head, every cell) reached after Mu
// steps is reached again after Mu + Lambda steps, and no earlier pair of equal
// configurations exists (both are the smallest possible). Steps count from the last
// reset point; ProvenAt is the step at which the repetition was seen and confirmed.
struct TLoop {
  int64_t Mu = 0;
  int64_t Lambda = 0;
  int64_t ProvenAt = 0;
  bool operator==(const TLoop&) const = default;
};

struct TBurstResult {
  TBurstEnd End = TBurstEnd::NoRule;
  int64_t Steps = 0;  // rules applied in this call
};

class TMachine {
 public:
  // Starting values: both tapes blank, head 0, states "", lists [""], no rules.
  TMachine();
  ~TMachine();
  TMachine(const TMachine&) = delete;
  TMachine& operator=(const TMachine&) = delete;

  // Known lists: sorted by ordinal byte order, duplicate-free, first entry "".
  const std::vector<std::string>& Symbols() const { return FSymbols; }
  const std::vector<std::string>& States() const { return FStates; }
  // Trims bytes <= 32 at both ends; true when the name was new and added.
  bool AddSymbol(std::string_view name);
  bool AddState(std::string_view name);
  // Many names at once; the list ends exactly as if each had been added in turn.
  void AddSymbols(const std::vector<std::string_view>& names);
  void AddStates(const std::vector<std::string_view>& names);
  void ClearSymbols();  // FSymbols := [""]
  void ClearStates();   // FStates := [""]
  // Grows by one whenever either list changes; lets views refill lazily.
  uint64_t ListsVersion() const { return FListsVersion; }

  const std::vector<TRule>& Rules() const { return FRules; }
  void SetRules(std::vector<TRule> rules);

  // Tapes: exactly TapeLength cells each, "" for blank.
  // The reference holds until the input tape next changes.
  const std::string& InputCell(int32_t i) const {
    return FInputTape.empty() ? FInputNames.front() : FInputNames[FInputTape[i]];
  }
  void SetInputCell(int32_t i, std::string_view s);
  void ClearInputTape();
  const std::string& WorkCell(int32_t i) const;
  // The work tape's non-blank cells in order, and FindContentRun of them: found by the
  // cells' symbol numbers, not their names.
  std::vector<int32_t> FilledWorkCells() const;
  TTapeRun WorkContentRun() const;
  void SetWorkCell(int32_t i, std::string_view s);
  void ClearWorkTape();
  // Work tape := copy of the input tape; head := 0.
  void ResetTape();

  std::string FInitialState;
  bool FFastMode = false;
  const std::string& CurrentState() const { return FCurrentState; }
  void SetCurrentState(std::string_view s);
  int32_t HeadPos() const { return FHeadPos; }
  void SetHeadPos(int32_t h);  // 0 <= h < TapeLength

  // Index in Rules() of the first rule matching the current state and the symbol
  // under the head (exact byte equality), or -1.
  int32_t FindRule() const;

  // Applies matching rules one after the other. After every applied rule it ends
  // when FFastMode is false; it also ends when no rule matches, when maxSteps rules
  // have been applied, or once the time slice has passed. Nothing outside the
  // machine runs during a call, so the caller processes events between calls.
  // With the loop check on it also ends (TBurstEnd::Loop) at the step that proves an
  // endless loop; that loop is reported once, later calls run on from there.
  // When the machine stands at an earlier step than the highest reached (after
  // StepBack or GoToStep), the steps that followed are dropped first: the run goes on
  // from here.
  TBurstResult RunBurst(std::chrono::steady_clock::duration slice,
                        int64_t maxSteps = std::numeric_limits<int64_t>::max());

  // Stopping points: the rules (by index in Rules(), true for marked) before which any burst
  // ends with TBurstEnd::StopPoint, the rule not applied. PassStopPoint lets the next burst
  // apply one first: a run started where it stopped goes on. Marked rules take the slower
  // path; the others keep their speed.
  void SetStopRules(std::vector<bool> marked);
  void PassStopPoint();

  // --- Understanding a run ---------------------------------------------------------
  // A reset point is where the step count starts at 0 and the history begins: any
  // change of the configuration from outside a run makes one (SetCurrentState or
  // SetHeadPos to another value, SetWorkCell, ClearWorkTape, ResetTape — that is
  // "Reset", a load, "Pulisci"), and so does RestartHistory. A change of the rules
  // (SetRules) does not: the history keeps the steps made with the earlier rules.
  void RestartHistory();

  // Steps from the configuration of the last reset point to the current one.
  int64_t Steps() const;
  // The highest step reached since the last reset point (>= Steps()).
  int64_t HighestStep() const;

  // The state and symbol for which no rule exists, when no rule applies to the
  // current configuration; nullopt while a rule applies.
  std::optional<THalt> HaltReason() const;

  // Exact loop detection, off by default. It works in every kind of run (single
  // steps, bursts, RunMachine) and never reports a machine that can still halt.
  void SetLoopCheck(bool on);
  bool LoopCheck() const { return FLoopCheck; }
  // The loop proven since the last reset point, while the machine stands at or after
  // its ProvenAt step; nullopt otherwise.
  std::optional<TLoop> Loop() const;

  // Unlimited step back: the configuration of any step from 0 to HighestStep() is
  // rebuilt from the nearest stored checkpoint by running the engine forward, under
  // the rules that were in force at that step. Both return false (and change nothing)
  // when there is no such step. Neither drops anything: the next RunBurst does.
  bool StepBack();
  bool GoToStep(int64_t step);
  // Bytes held by the history's checkpoints (for the benchmarks).
  size_t HistoryBytes() const;
  // How densely the history keeps checkpoints: one after every `work` units of engine
  // work (a step is one unit), at most `count` before every other one is dropped. The
  // defaults (2^22, 4096; checkpoints hold only the cells changed since the one before,
  // at most 160 MB) keep any step within a few milliseconds after runs of 10^10 steps;
  // tests make them small to reach the edges.
  void SetHistorySpacing(int64_t work, size_t count);

  // Whether the head has been on every one of the TapeLength cells since the last reset
  // point, as of the step the machine stands at (after going back too).
  bool HeadWentRound() const;
  // The cells the head has been on since the last reset point, as of the step the machine
  // stands at: one circular run (the whole tape once it went round).
  TTapeRun HeadReach() const;

  // Which rules have been applied since the last reset point (or since the rules last
  // changed), indexed like Rules(). Always kept; costs nothing per step.
  std::vector<bool> UsedRules() const;

  // Applies a run of steps by rules that keep their state and move on (one rule filling
  // a run of one symbol, or a travel, below) in one operation; on by default. Only tests
  // turn it off: the results are the same either way.
  void SetSweeps(bool on);
  // Of those, applies every rule of a state that keeps it, writes back the symbol it read
  // and moves the same way as one scan over the cells they read ("travel"); on by
  // default, and only with sweeps. Only tests turn it off.
  void SetTravelSweeps(bool on);

  // Symbol names the engine holds right now (for tests: it forgets the ones no longer
  // in use when a program or tape is loaded or "Pulisci" runs).
  size_t InternedSymbols() const;

 private:
  struct TEngine;

  std::vector<std::string> FSymbols;
  std::vector<std::string> FStates;
  std::vector<TRule> FRules;
  // The input tape as indices into FInputNames ([0] the blank), or empty while it is all
  // blank: a run from the command line starts without a string per cell.
  std::vector<uint32_t> FInputTape;
  std::deque<std::string> FInputNames{""};  // a deque: a name never moves
  std::unordered_map<std::string, uint32_t> FInputIds;
  std::string FCurrentState;
  int32_t FHeadPos = 0;
  uint64_t FListsVersion = 1;
  bool FLoopCheck = false;
  // The work tape and the compiled rules live in the engine: symbols interned as
  // small integers so that a burst compares integers, not strings.
  std::unique_ptr<TEngine> FEngine;
};

template <typename IsFilled>
TTapeRun FindContentRun(IsFilled&& isFilled) {
  int32_t first = -1, last = -1, firstAfterWidestGap = -1, widestGap = -1, prev = -1;
  for (int32_t i = 0; i < TapeLength; ++i) {
    if (!isFilled(i)) continue;
    if (first < 0) {
      first = i;
    } else if (i - prev - 1 > widestGap) {
      widestGap = i - prev - 1;
      firstAfterWidestGap = i;
    }
    prev = last = i;
  }
  if (first < 0) return {0, 1};
  const int32_t wrapGap = first + TapeLength - last - 1;
  if (wrapGap >= widestGap) return {first, last - first + 1};
  // The widest blank run lies inside: the content wraps past index 99998.
  return {firstAfterWidestGap, TapeLength - widestGap};
}

}  // namespace nastro
