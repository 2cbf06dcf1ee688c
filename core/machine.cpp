#include "core/machine.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "core/text.h"

namespace nastro {

namespace {

// One cell of the compiled program: what happens in a state when a symbol is read.
// Symbols on the interned tape are stored as byte offsets into a row of these
// (id * sizeof(TEntry)), and the next state as a pointer to its row, so that a step
// needs no multiply and no wrap test.
struct TEntry {
  const TEntry* Next = nullptr;  // row of the next state; nullptr: no rule applies
  uint32_t Write = 0;            // offset of the written symbol
  int32_t Move = 0;              // +1 right, -1 left, 0 stay
};
static_assert(sizeof(TEntry) == 16);

constexpr uint32_t kBlankId = 0;
// Held only by the two guard cells just outside the tape. No rule reads it, so a
// burst stops on a guard cell by itself; the head is then carried round.
constexpr uint32_t kGuardId = 1;

constexpr uint32_t Offset(uint32_t id) {
  return id * uint32_t{sizeof(TEntry)};
}
constexpr uint32_t IdOf(uint32_t offset) {
  return offset / uint32_t{sizeof(TEntry)};
}

// Dense tables larger than this fall back to a hash map (16 MB of entries).
constexpr size_t kDenseLimit = size_t{1} << 20;
// The clock is read once per this many steps: cheap, yet well under 0.1 ms.
constexpr int64_t kClockEvery = 8192;

int32_t MoveOf(const std::string& move) {
  if (move == ">") return 1;
  if (move == "<") return -1;
  return 0;
}

struct TStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TNameMap = std::unordered_map<std::string, uint32_t, TStringHash, std::equal_to<>>;

uint32_t Intern(TNameMap& ids, auto& names, std::string_view name) {
  const auto it = ids.find(name);
  if (it != ids.end()) return it->second;
  const auto id = static_cast<uint32_t>(names.size());
  names.emplace_back(name);
  ids.emplace(std::string(name), id);
  return id;
}

// Stops the compiler from turning the branch it sits in into a conditional move.
inline void KeepBranch() {
  asm volatile("");
}

// Applies up to `budget` steps; stops early on a cell without a rule (or a guard cell).
// Returns the steps applied.
int64_t RunDense(const TEntry*& row, uint32_t*& cell, int64_t budget) {
  const TEntry* r = row;
  uint32_t* p = cell;
  int64_t n = 0;
  for (; n < budget; ++n) {
    const auto* e = reinterpret_cast<const TEntry*>(reinterpret_cast<const char*>(r) + *p);
    const TEntry* next = e->Next;
    if (next == nullptr) break;
    *p = e->Write;
    // A branch per direction, not p += Move: the processor predicts where the head
    // goes and loads the next cell without waiting for this entry (twice as fast).
    switch (e->Move) {
      case 1:
        ++p;
        KeepBranch();
        break;
      case -1:
        --p;
        KeepBranch();
        break;
      default:
        break;
    }
    r = next;
  }
  row = r;
  cell = p;
  return n;
}

}  // namespace

struct TMachine::TEngine {
  // Interned symbols: ids only grow, so a cell id stays valid for the whole run.
  std::deque<std::string> SymbolNames{"", ""};  // [kBlankId] "", [kGuardId] unused
  TNameMap SymbolIds;                           // every name but ""
  // TapeLength cells at [1..TapeLength], guard cells at [0] and [TapeLength + 1].
  std::vector<uint32_t> Tape;

  // The compiled program, valid while !Stale and no symbol was interned since.
  bool Stale = true;
  size_t CompiledSymbols = 0;
  std::vector<std::string> StateNames;
  TNameMap StateIds;
  size_t Columns = 0;
  std::vector<TEntry> Dense;  // StateNames.size() x Columns; empty when Sparse is used
  struct TSparse {
    uint32_t Next;
    uint32_t Write;
    int32_t Move;
  };
  std::unordered_map<uint64_t, TSparse> Sparse;
  bool UseDense = true;

  TEngine() : Tape(TapeLength + 2, Offset(kBlankId)) {
    Tape.front() = Tape.back() = Offset(kGuardId);
  }

  uint32_t SymbolId(std::string_view name) {
    return name.empty() ? kBlankId : Intern(SymbolIds, SymbolNames, name);
  }
  uint32_t* Cell(int32_t i) { return &Tape[static_cast<size_t>(i) + 1]; }
  const std::string& CellName(int32_t i) const {
    return SymbolNames[IdOf(Tape[static_cast<size_t>(i) + 1])];
  }

  void Compile(const std::vector<TRule>& rules);
  void EnsureCompiled(const std::vector<TRule>& rules) {
    if (Stale || (UseDense && CompiledSymbols != SymbolNames.size())) Compile(rules);
  }
};

void TMachine::TEngine::Compile(const std::vector<TRule>& rules) {
  StateNames.clear();
  StateIds.clear();
  struct TIds {
    uint32_t Cur, Read, Next, Write;
    int32_t Move;
  };
  std::vector<TIds> ids;
  ids.reserve(rules.size());
  for (const TRule& r : rules) {
    const uint32_t cur = Intern(StateIds, StateNames, r.CurState);
    const uint32_t read = SymbolId(r.ReadSym);
    const uint32_t next = Intern(StateIds, StateNames, r.NextState);
    const uint32_t write = SymbolId(r.WriteSym);
    ids.push_back({cur, read, next, write, MoveOf(r.Move)});
  }
  CompiledSymbols = SymbolNames.size();
  Columns = CompiledSymbols;
  Dense = {};
  Sparse = {};
  UseDense = StateNames.size() <= kDenseLimit / Columns;
  // The first rule for a state and symbol wins, so later ones never overwrite.
  if (UseDense) {
    // A fresh vector of exact size, so that a larger old table is freed.
    Dense = std::vector<TEntry>(StateNames.size() * Columns);
    for (const TIds& r : ids) {
      TEntry& e = Dense[r.Cur * Columns + r.Read];
      if (e.Next != nullptr) continue;
      e.Next = &Dense[r.Next * Columns];
      e.Write = Offset(r.Write);
      e.Move = r.Move;
    }
  } else {
    Sparse.reserve(ids.size());
    for (const TIds& r : ids)
      Sparse.try_emplace(uint64_t{r.Cur} << 32 | r.Read, TSparse{r.Next, r.Write, r.Move});
  }
  Stale = false;
}

TMachine::TMachine()
    : FSymbols{""}, FStates{""}, FInputTape(TapeLength), FEngine(std::make_unique<TEngine>()) {}

TMachine::~TMachine() = default;

namespace {

// Trims the name, then inserts it in order unless already present. The list is kept
// sorted and duplicate-free, so a binary search finds both the equal entry and the place
// that appending and bubbling towards the front would reach.
bool InsertSorted(std::vector<std::string>& list, std::string_view raw, bool refuseEmpty) {
  std::string name = TrimBlanks(raw);
  if (refuseEmpty && name.empty()) return false;
  const auto at = std::lower_bound(list.begin(), list.end(), name);
  if (at != list.end() && *at == name) return false;
  list.insert(at, std::move(name));
  return true;
}

// Adds many names at once, ending as if each had been inserted in turn: a merge costs
// O((n + m) log m) where one insertion after the other would move the list m times.
bool MergeSorted(std::vector<std::string>& list, const std::vector<std::string_view>& raw,
                 bool refuseEmpty) {
  // A long tape repeats a few symbols many times: drop repeats before sorting.
  std::unordered_set<std::string_view> seen;
  std::vector<std::string_view> views;
  for (std::string_view r : raw) {
    while (!r.empty() && static_cast<unsigned char>(r.front()) <= 32) r.remove_prefix(1);
    while (!r.empty() && static_cast<unsigned char>(r.back()) <= 32) r.remove_suffix(1);
    if (refuseEmpty && r.empty()) continue;
    if (seen.insert(r).second) views.push_back(r);
  }
  std::sort(views.begin(), views.end());
  std::vector<std::string> names(views.begin(), views.end());
  std::vector<std::string> merged;
  merged.reserve(list.size() + names.size());
  std::set_union(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()),
                 std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()),
                 std::back_inserter(merged));
  const bool added = merged.size() != list.size();
  list = std::move(merged);
  return added;
}

}  // namespace

bool TMachine::AddSymbol(std::string_view name) {
  const bool added = InsertSorted(FSymbols, name, false);
  if (added) ++FListsVersion;
  return added;
}

bool TMachine::AddState(std::string_view name) {
  const bool added = InsertSorted(FStates, name, true);
  if (added) ++FListsVersion;
  return added;
}

void TMachine::AddSymbols(const std::vector<std::string_view>& names) {
  if (MergeSorted(FSymbols, names, false)) ++FListsVersion;
}

void TMachine::AddStates(const std::vector<std::string_view>& names) {
  if (MergeSorted(FStates, names, true)) ++FListsVersion;
}

void TMachine::ClearSymbols() {
  if (FSymbols.size() == 1) return;
  FSymbols.assign(1, "");
  ++FListsVersion;
}

void TMachine::ClearStates() {
  if (FStates.size() == 1) return;
  FStates.assign(1, "");
  ++FListsVersion;
}

void TMachine::SetRules(std::vector<TRule> rules) {
  // The window hands over the grid before every step; an unchanged program keeps
  // its compiled table.
  if (rules == FRules) return;
  FRules = std::move(rules);
  FEngine->Stale = true;
}

void TMachine::SetInputCell(int32_t i, std::string_view s) {
  assert(i >= 0 && i < TapeLength);
  FInputTape[i] = s;
}

void TMachine::ClearInputTape() {
  for (std::string& s : FInputTape) s.clear();
}

const std::string& TMachine::WorkCell(int32_t i) const {
  assert(i >= 0 && i < TapeLength);
  return FEngine->CellName(i);
}

void TMachine::SetWorkCell(int32_t i, std::string_view s) {
  assert(i >= 0 && i < TapeLength);
  *FEngine->Cell(i) = Offset(FEngine->SymbolId(s));
}

void TMachine::ClearWorkTape() {
  std::fill(FEngine->Tape.begin() + 1, FEngine->Tape.end() - 1, Offset(kBlankId));
}

void TMachine::ResetTape() {
  TEngine& e = *FEngine;
  uint32_t* cell = e.Cell(0);
  for (const std::string& s : FInputTape)
    *cell++ = s.empty() ? Offset(kBlankId) : Offset(e.SymbolId(s));
  FHeadPos = 0;
}

void TMachine::SetCurrentState(std::string_view s) {
  FCurrentState = s;
}

void TMachine::SetHeadPos(int32_t h) {
  assert(h >= 0 && h < TapeLength);
  FHeadPos = TapeIndex(h);
}

int32_t TMachine::FindRule() const {
  const std::string& read = WorkCell(FHeadPos);
  for (size_t i = 0; i < FRules.size(); ++i)
    if (FRules[i].CurState == FCurrentState && FRules[i].ReadSym == read)
      return static_cast<int32_t>(i);
  return -1;
}

TBurstResult TMachine::RunBurst(std::chrono::steady_clock::duration slice, int64_t maxSteps) {
  using Clock = std::chrono::steady_clock;
  TBurstResult result;
  if (maxSteps <= 0) {
    result.End = TBurstEnd::StepLimit;
    return result;
  }
  TEngine& e = *FEngine;
  e.EnsureCompiled(FRules);
  const auto stateIt = e.StateIds.find(FCurrentState);
  if (stateIt == e.StateIds.end()) return result;  // no rule is written for this state

  const auto start = FFastMode ? Clock::now() : Clock::time_point{};  // one step needs no clock
  const int64_t limit = FFastMode ? maxSteps : 1;
  int64_t steps = 0, sinceClock = 0;
  uint32_t state = stateIt->second;
  int32_t head = FHeadPos;
  const TEntry* row = e.UseDense ? &e.Dense[state * e.Columns] : nullptr;
  uint32_t* cell = e.Cell(head);
  uint32_t* const tapeBegin = e.Cell(0);
  uint32_t* const tapeEnd = e.Cell(TapeLength);

  for (;;) {
    const int64_t budget = std::min(kClockEvery - sinceClock, limit - steps);
    int64_t n = 0;
    bool halted = false;
    if (e.UseDense) {
      n = RunDense(row, cell, budget);
      // Stopped on a guard cell: carry the head round and go on.
      bool wrapped = true;
      if (cell < tapeBegin)
        cell = tapeEnd - 1;
      else if (cell == tapeEnd)
        cell = tapeBegin;
      else
        wrapped = false;
      halted = n < budget && !wrapped;
    } else {
      for (; n < budget; ++n) {
        const auto it = e.Sparse.find(uint64_t{state} << 32 | IdOf(e.Tape[head + 1]));
        if (it == e.Sparse.end()) {
          halted = true;
          break;
        }
        state = it->second.Next;
        e.Tape[head + 1] = Offset(it->second.Write);
        if (it->second.Move > 0)
          head = TapeRight(head);
        else if (it->second.Move < 0)
          head = TapeLeft(head);
      }
    }
    steps += n;
    sinceClock += n;
    if (halted) {
      result.End = TBurstEnd::NoRule;
      break;
    }
    if (!FFastMode && steps == 1) {
      result.End = TBurstEnd::FastModeOff;
      break;
    }
    if (steps == maxSteps) {
      result.End = TBurstEnd::StepLimit;
      break;
    }
    if (sinceClock >= kClockEvery) {
      sinceClock = 0;
      if (Clock::now() - start >= slice) {
        result.End = TBurstEnd::TimeUp;
        break;
      }
    }
  }

  if (e.UseDense) {
    state = static_cast<uint32_t>((row - e.Dense.data()) / e.Columns);
    head = static_cast<int32_t>(cell - tapeBegin);
  }
  result.Steps = steps;
  if (steps > 0) {
    FCurrentState = e.StateNames[state];
    FHeadPos = head;
  }
  return result;
}

}  // namespace nastro
