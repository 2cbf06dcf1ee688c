// The Turing machine's data and its execution: rule list, the two circular
// tapes, head, states, the sorted lists of known states and symbols.
// Plain C++; the window holds one TMachine and works through it.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nastro {

// 99999 cells, not 100000: every index is taken modulo this.
constexpr int32_t TapeLength = 99999;

struct TRule {
  std::string CurState;
  std::string ReadSym;  // "" is the blank
  std::string NextState;
  std::string WriteSym;  // "" is the blank
  std::string Move;      // ">" right, "<" left, anything else stays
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
  const std::string& InputCell(int32_t i) const { return FInputTape[i]; }
  void SetInputCell(int32_t i, std::string_view s);
  void ClearInputTape();
  const std::string& WorkCell(int32_t i) const;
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
  TBurstResult RunBurst(std::chrono::steady_clock::duration slice,
                        int64_t maxSteps = std::numeric_limits<int64_t>::max());

 private:
  struct TEngine;

  std::vector<std::string> FSymbols;
  std::vector<std::string> FStates;
  std::vector<TRule> FRules;
  std::vector<std::string> FInputTape;
  std::string FCurrentState;
  int32_t FHeadPos = 0;
  uint64_t FListsVersion = 1;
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
