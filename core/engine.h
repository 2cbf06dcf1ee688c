// What the engine's files share, and nothing outside core/ includes: the compiled
// table, the registers of a running configuration and TMachine's engine. The work is
// split by concern: engine_table.cpp compiles the table and runs it (the hot loop and
// its sweeps kept together, for speed), loop_check.cpp proves endless loops,
// history.cpp keeps and replays the past, names.cpp the known lists and the interned
// symbols; machine.cpp is the machine's public face.
//
// How the engine works, in short. The work tape holds interned symbols as byte offsets
// (id * sizeof(TEntry)) so that a symbol indexes its state's row directly. Small programs
// get rows over every symbol (no range check); larger ones a row per state over the range
// of symbols it reads, so a large program costs what its rules cost, not states x
// symbols. A step loads the cell, loads the entry and follows it; entries that need more
// than that (no rule, first use, a repeat in place) have no next row and send the loop
// to the slower path. In programs of runs in one state that end where the head turns back,
// the loop changes rows only when the state changes (a predicted test instead of a wait on
// the entry's load).
//
// Sweeps: a rule that keeps its state and moves may apply to a run of cells at once.
// A fill sweep is one such rule writing another symbol over a run of the one it reads;
// a travel sweep is all the rules of a state that write back what they read and move the
// same way, applied as one scan up to the first cell none of them reads. Either stops at
// the step limit, the time slice's work and the tape's ends (where the head comes round
// and the scan goes on), and at the loop check's probe cell when the tape's hash there
// is the probe's. Their entries have no next row, so the fast loop's one test sends them
// to the sweep; a set sweeps only once each of its rules has been applied (used rules
// stay exact), and an entry whose runs are short steps in the fast loop for a while,
// twice as long each time it is demoted again.
//
// Loop check: the tape has a hash, the sum of weight(cell) * symbol, kept at each write
// and in O(1) per sweep through prefix sums of the weights (one table for all machines).
// Brent's method keeps a tortoise configuration (a full copy); a hare that matches its
// hash, head and state is compared cell by cell, so a report is never a false alarm. The
// cycle length is then exact; its start is found by a binary search over the history,
// since "configuration t equals configuration t + lambda" stays true once it holds.
//
// History: a full copy of the tape every K units of work (and where the rules changed);
// K doubles and every other copy goes when there are too many, so memory stays bounded.
// Going to step n restores the copy at or before n and runs the engine forward.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/machine.h"

namespace nastro {

struct TEntry {
  // Address of the next state's row minus its lowest symbol offset: the entry for symbol
  // offset v is at NextBase + v, one addition in the address and none on the way there.
  // 0 sends the fast loop to the slower path: no rule, not yet used since the reset
  // point (noted there, then set), a rule that sweeps, or one that repeats in place.
  uintptr_t NextBase = 0;
  uint32_t Write = 0;  // offset of the written symbol
  int8_t Move = 0;     // +1 right, -1 left, 0 stay
  uint8_t Kind = 0;    // what the entry is: kNoRule, kStay, kSweep, kTravel ... (below)
  uint8_t Used = 0;    // applied since the reset point
  uint8_t Sweep = 0;   // runs of this rule are applied at once (kSweep, unless they were short)
};
// 16 bytes with 64-bit addresses; WebAssembly's are 32 bits wide.
static_assert(sizeof(TEntry) == 16 || sizeof(uintptr_t) == 4);

// What a step needs only for programs with rows over part of the symbols, or rarely:
// kept beside the entries so that those stay 16 bytes (four to a cache line).
struct TCold {
  uint32_t NextLo = 0;     // lowest symbol offset the next state's row holds
  uint32_t NextWidth = 0;  // its width in bytes: v belongs when v - NextLo < NextWidth
  uint32_t NextState = 0;
  uint16_t Short = 0;         // short runs seen since the rule was last allowed to sweep
  uint16_t Backoff : 15 = 0;  // times demoted in a row: it then waits 2^Backoff rounds
  uint16_t Stop : 1 = 0;      // a stopping point: never fast, a run stops before it
  uint32_t Set = 0;           // kSweep, kTravel: its sweep set in TProgram::Sets
};

// The entries of one state that a sweep applies together, over the cells they read. A
// travel set: every rule of the state that keeps it, writes back the symbol it read and
// moves the same way; the scan writes nothing. A fill set: one rule that keeps its
// state, moves, and writes another symbol over a run of the one it reads.
struct TSweepSet {
  uint32_t Count = 0;             // symbols read
  uint32_t Want[4] = {};          // their offsets, the first repeated, if Count <= 4
  std::vector<uint8_t> In;        // by symbol id, if Count > 4
  std::vector<uint32_t> Members;  // entry indices
  uint32_t Unused = 0;            // members not applied since the reset point
  bool Holds(uint32_t v) const {
    if (Count <= 4) return v == Want[0] || v == Want[1] || v == Want[2] || v == Want[3];
    return v / sizeof(TEntry) < In.size() && In[v / sizeof(TEntry)];
  }
};

enum : uint8_t {
  kStep = 0,    // apply and go on
  kSweep = 1,   // keeps its state and moves: may apply to a run of cells of its symbol
  kStay = 2,    // keeps state and symbol and does not move: repeats for ever
  kNoRule = 3,  // no rule is written for this state and symbol
  kTravel = 4,  // a kSweep one of a travel set of several symbols
};

constexpr uint32_t kEntrySize = sizeof(TEntry);
constexpr uint32_t kBlankId = 0;
// Held only by the guard cells outside the tape: far above every symbol's offset, so
// that no row covers it and full rows hold only the symbols (the fast loop carries the
// head round before it could read one). A sweep's scan stops on a guard cell by itself.
constexpr uint32_t kGuardOffset = UINT32_MAX & ~(kEntrySize - 1);
// Guard cells on each side: the vector scan may read a few cells past the first one.
constexpr int32_t kPad = 16;

constexpr uint32_t Offset(uint32_t id) {
  return id * kEntrySize;
}
constexpr uint32_t IdOf(uint32_t offset) {
  return offset / kEntrySize;
}

inline int32_t MoveOf(const std::string& move) {
  if (move == ">") return 1;
  if (move == "<") return -1;
  return 0;
}

struct TStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TNameMap = std::unordered_map<std::string, uint32_t, TStringHash, std::equal_to<>>;

template <typename TNames>
uint32_t Intern(TNameMap& ids, TNames& names, std::string_view name) {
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

// Hides where a value came from, so that the compiler cannot replace it by an equal one
// it knows of (and with it undo a branch that was there to break a chain of loads).
template <typename T>
inline void Launder(T& value) {
  asm volatile("" : "+r"(value));
}

// Rows together take at most this many entries (128 MB); a program whose states read
// symbols spread further apart looks each step up in a hash map instead.
constexpr size_t kRowEntryLimit = size_t{1} << 22;
// Programs up to this many states x symbols get full rows over every symbol (32 MB):
// a step then needs no range check at all.
constexpr size_t kDenseLimit = size_t{1} << 21;

// The compiled rules. Immutable once built except for the kinds of first use; shared
// with the history, which replays steps under the rules in force then.
struct TProgram {
  std::vector<TEntry> Entries;
  std::vector<TCold> Cold;         // beside Entries
  std::vector<int32_t> EntryRule;  // rule index of each entry, -1 for none
  std::vector<std::string> StateNames;
  TNameMap StateIds;
  std::vector<uint32_t> RowFirst, RowLo, RowWidth;  // per state: entries, byte range
  bool Sparse = false;
  bool Dense = false;      // rows over every symbol id below Symbols
  bool StateRuns = false;  // runs in one state are common and end where the head turns back
  // Full rows: the state whose row starts at entry i is (i >> RowShift) * RowInverse, a
  // division by Symbols without a divide (i is a multiple of it).
  uint32_t RowShift = 0, RowInverse = 1;
  size_t Symbols = 0;                                // symbol ids when compiled
  std::unordered_map<uint64_t, uint32_t> SparseIds;  // state << 32 | offset -> entry
  bool Sweeps = true;
  std::vector<TSweepSet> Sets;
  // Entries whose runs were short step cell by cell until a later round (a call of
  // Advance) lets them try again, twice as late each time they are demoted in a row,
  // so that a machine of short runs pays next to nothing for sweeps. A heap on the
  // round each may sweep again.
  struct TDemoted {
    uint64_t Round;
    TEntry* Entry;
    bool operator<(const TDemoted& o) const { return Round > o.Round; }
  };
  std::vector<TDemoted> Demoted;
  uint64_t Round = 0;

  uintptr_t Base(uint32_t state) const {
    return reinterpret_cast<uintptr_t>(Entries.data() + RowFirst[state]) - RowLo[state];
  }
  TCold& ColdOf(const TEntry* e) { return Cold[static_cast<size_t>(e - Entries.data())]; }
  // The entry for a state and a symbol offset, or nullptr.
  TEntry* Find(uint32_t state, uint32_t v) {
    if (Sparse) {
      const auto it = SparseIds.find(uint64_t{state} << 32 | v);
      return it == SparseIds.end() ? nullptr : &Entries[it->second];
    }
    if (v - RowLo[state] >= RowWidth[state]) return nullptr;
    return &Entries[RowFirst[state] + (v - RowLo[state]) / kEntrySize];
  }
  void ResetUse() {
    // A set sweeps once each of its rules has been applied, so that a sweep never
    // applies a rule for the first time and the used rules stay exact.
    for (TEntry& e : Entries)
      if (e.Kind != kNoRule) {
        e.Used = 0;
        e.NextBase = 0;
        e.Sweep = 0;
      }
    for (TSweepSet& set : Sets) set.Unused = static_cast<uint32_t>(set.Members.size());
    for (TCold& c : Cold) {
      c.Short = 0;
      c.Backoff = 0;
    }
    Demoted.clear();
  }
  // Lets the fast loop apply the entry: its next row's address.
  void MakeFast(TEntry* e) {
    TCold& c = ColdOf(e);
    if (c.Stop) return;  // a stopping point is met in the slower path, which stops there
    e->NextBase = Sparse ? 1 : Base(c.NextState);
    c.NextLo = Sparse ? 0 : RowLo[c.NextState];
    c.NextWidth = Sparse ? 0 : RowWidth[c.NextState];
  }
};

// Where the head has been since the reset point, counted without wrapping round: cell i
// of lap k is k * TapeLength + i. The cells visited are every one from Min to Max.
struct TReach {
  int64_t Lap = 0;  // the count of cell 0 in the lap the head is in
  int64_t Min = 0, Max = 0;
  bool operator==(const TReach&) const = default;
  bool WentRound() const { return Max - Min >= TapeLength - 1; }
  void Add(int64_t at) {
    Min = std::min(Min, at);
    Max = std::max(Max, at);
  }
};

// The registers of a running configuration.
struct TRegs {
  uint32_t* P = nullptr;             // cell under the head
  const uint32_t* Origin = nullptr;  // cell 0
  // The head's reach as addresses on an endless tape, the cheapest to keep: a cell's
  // address plus Shift, which grows by the tape's size in bytes at each lap.
  intptr_t Shift = 0;
  uintptr_t Low = 0, High = 0;
  uintptr_t Base = 0;
  uint32_t Lo = 0, Width = 0, State = 0;
  uint64_t Hash = 0;
  const TEntry* Entries = nullptr;
  const TCold* Cold = nullptr;
  // The entry the fast loop stopped before, when the cell is in the state's row.
  const TEntry* At = nullptr;
  uint32_t RowShift = 0, RowInverse = 1;  // TProgram's
};

// What the loop check compares each configuration with.
struct TProbe {
  const uint64_t* Weights = nullptr;  // per buffer cell, guards 0
  const uint32_t* Buffer = nullptr;
  uint64_t Hash = 0;
  const uint32_t* Cell = nullptr;
  uint32_t State = 0;
  uintptr_t Base = 0;  // the state's row, as TRegs::Base
};

struct TMachine::TEngine {
  // Interned symbols. Ids only grow between two reset points; ids no longer in use are
  // forgotten at a reset point once they are many (see Compact).
  std::deque<std::string> SymbolNames{""};  // [kBlankId] ""
  TNameMap SymbolIds;                       // every name but ""
  size_t CompactBelow = 1024;               // compact when there are more names than this

  // kPad guard cells, TapeLength cells, kPad guard cells.
  std::vector<uint32_t> Buffer;

  std::shared_ptr<TProgram> Program;  // compiled from the rules; null when stale
  bool Sweeps = true;
  bool TravelSweeps = true;

  // Loop check: the tortoise. The per cell weights and their prefix sums (prefix[i] =
  // sum of the weights of cells 0 .. i-1, made at the first fill sweep that needs them)
  // are shared by every machine.
  // The tortoise's cells: those the head had reached since the reset point, from
  // TortoiseFirst on (round the tape); the others are still as at the reset point.
  std::vector<uint32_t> Tortoise;
  int32_t TortoiseFirst = 0;
  TProbe Probe;
  int64_t TortoiseStep = 0, Power = 1;
  bool BrentActive = false;
  bool LoopReported = false;
  std::optional<TLoop> LoopFound;

  // History.
  struct TCheckpoint {
    int64_t Step = 0;
    bool Keep = false;  // where the history or a set of rules begins: never thinned out
    int32_t Head = 0;
    TReach Reach;
    std::string State;
    std::shared_ptr<TProgram> Program;
    // The whole tape (a key checkpoint), or empty: then only the cells that changed since
    // the checkpoint before, by index (ascending), and their values here.
    std::vector<uint32_t> Cells;
    std::vector<uint32_t> Changed, Values;
    size_t Bytes() const {
      return (Cells.capacity() + Changed.capacity() + Values.capacity()) * sizeof(uint32_t);
    }
  };
  std::vector<TCheckpoint> Checkpoints;
  // The tape at the newest checkpoint, to find what changed since; invalid after going
  // on from an earlier step, when the next checkpoint is a key one.
  std::vector<uint32_t> Shadow;
  bool ShadowValid = false;
  bool ShadowAtKey = false;  // the shadow is the newest checkpoint's Cells, not yet copied
  size_t CheckpointBytes = 0;
  // Checkpoints between two key ones at most: rebuilding applies at most this many
  // lists of changes to a copy of the tape.
  static constexpr size_t kKeyEvery = 64;
  size_t SinceKey = 0;
  // Held by the checkpoints at most before every other one is dropped.
  size_t MaxCheckpointBytes = size_t{160} << 20;
  // A checkpoint once the engine has done this much work since the last one (a step
  // is 1, a sweep 8 + its cells / 8), so that rebuilding any step costs at most about
  // that much, however many steps the sweeps made.
  static constexpr int64_t kFirstEvery = int64_t{1} << 22;
  int64_t FirstEvery = kFirstEvery;
  int64_t Every = kFirstEvery;
  int64_t WorkSince = 0;
  std::vector<std::vector<uint32_t>> Spare;  // tape copies to reuse
  size_t MaxCheckpoints = 4096;
  int64_t Step = 0, Highest = 0;
  bool RestartPending = true;
  TReach Reach;  // of the configuration the machine stands at
  // Stopping points (core/stop_points.cpp): the rules a run stops before, marked on the
  // program's entries when either changes; PassStop lets the next burst's first step apply one.
  std::vector<bool> StopRules;
  bool HasStops = false, StopsDirty = false, PassStop = false;
  // While any rule is marked, programs are compiled without travel sweeps: one travel sweep
  // applies several rules, and would pass a marked one.
  bool StopsCompiled = false;
  const TProgram* StopsOn = nullptr;
  void MarkStops(TProgram& prog);

  TEngine() : Buffer(TapeLength + 2 * kPad, Offset(kBlankId)) {
    std::fill_n(Buffer.begin(), kPad, kGuardOffset);
    std::fill_n(Buffer.end() - kPad, kPad, kGuardOffset);
  }

  uint32_t SymbolId(std::string_view name) {
    return name.empty() ? kBlankId : Intern(SymbolIds, SymbolNames, name);
  }
  uint32_t* Cell(int32_t i) { return &Buffer[static_cast<size_t>(i) + kPad]; }
  const uint32_t* Cell(int32_t i) const { return &Buffer[static_cast<size_t>(i) + kPad]; }
  uint32_t* Begin() { return Cell(0); }
  uint32_t* End() { return Cell(TapeLength); }
  int32_t IndexOf(const uint32_t* p) const { return static_cast<int32_t>(p - Cell(0)); }
  const std::string& CellName(int32_t i) const { return SymbolNames[IdOf(*Cell(i))]; }

  std::shared_ptr<TProgram> Compile(const std::vector<TRule>& rules, std::string_view start);
  void Compact(const std::vector<TRule>& rules);
  void CompactIfMany(const std::vector<TRule>& rules) {
    if (SymbolNames.size() > CompactBelow) Compact(rules);
  }
  // Brings the compiled rules and the history up to date before a run.
  void Prepare(const std::vector<TRule>& rules, const std::string& state, int32_t head);
  uint64_t LiveHash = 0;
  // Empties the history, keeping a few tape copies for the next one (no new pages).
  void ClearCheckpoints() {
    for (TCheckpoint& c : Checkpoints)
      if (Spare.size() < 8 && !c.Cells.empty()) Spare.push_back(std::move(c.Cells));
    Checkpoints.clear();
    CheckpointBytes = 0;
    ShadowValid = false;
  }
  void DropHistory() {
    ClearCheckpoints();
    Every = FirstEvery;
    WorkSince = 0;
    RestartPending = true;
    BrentActive = false;
    LoopFound.reset();
  }

  // --- running ---
  enum class TStop { Budget, Halt, Probe, StopPoint };
  // With `stops`, ends (StopPoint) before applying a rule marked as a stopping point.
  TStop Advance(TProgram& prog, TRegs& r, int64_t maxSteps, int64_t maxWork, bool hash,
                int64_t& done, int64_t* workDone = nullptr, bool stops = false);
  void ApplyOne(TProgram& prog, TEntry& e, TRegs& r, bool hash);
  // Notes the head's cell in its reach; after every move outside the fast loop.
  static void Reached(TRegs& r) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(r.P) + r.Shift;
    r.Low = std::min(r.Low, at);
    r.High = std::max(r.High, at);
  }
  static TReach ReachOf(const TRegs& r) {
    const uintptr_t origin = reinterpret_cast<uintptr_t>(r.Origin);
    const auto cells = [&](uintptr_t at) {
      return static_cast<int64_t>(static_cast<intptr_t>(at - origin)) / int64_t{sizeof(uint32_t)};
    };
    return {r.Shift / intptr_t{sizeof(uint32_t)}, cells(r.Low), cells(r.High)};
  }
  void Wrap(TRegs& r) {
    constexpr intptr_t kLap = intptr_t{TapeLength} * sizeof(uint32_t);
    if (r.P < Begin()) {
      r.P += TapeLength;
      r.Shift -= kLap;
    } else if (r.P >= End()) {
      r.P -= TapeLength;
      r.Shift += kLap;
    }
  }
  TRegs RegsAt(TProgram& prog, int32_t head, uint32_t state, const TReach& reach) {
    TRegs r;
    r.P = Cell(head);
    r.Origin = Begin();
    const uintptr_t origin = reinterpret_cast<uintptr_t>(r.Origin);
    r.Shift = static_cast<intptr_t>(reach.Lap) * intptr_t{sizeof(uint32_t)};
    r.Low = origin + static_cast<uintptr_t>(reach.Min * int64_t{sizeof(uint32_t)});
    r.High = origin + static_cast<uintptr_t>(reach.Max * int64_t{sizeof(uint32_t)});
    SetState(prog, r, state);
    return r;
  }
  static void SetState(TProgram& prog, TRegs& r, uint32_t state) {
    r.State = state;
    r.Entries = prog.Entries.data();
    r.Cold = prog.Cold.data();
    r.RowShift = prog.RowShift;
    r.RowInverse = prog.RowInverse;
    if (prog.Sparse) {
      r.Base = 0;
      r.Lo = r.Width = 0;
    } else {
      r.Base = prog.Base(state);
      r.Lo = prog.RowLo[state];
      r.Width = prog.RowWidth[state];
    }
  }
  bool ProbeMatches(const TRegs& r) const {
    return r.Hash == Probe.Hash && r.P == Probe.Cell && r.State == Probe.State;
  }

  // --- loop check ---
  void EnsureWeights();
  const uint64_t* EnsurePrefix();

  void StartBrent(const TRegs& r);
  void MoveTortoise(const TRegs& r);
  // Whether the tape is the tortoise's, cell by cell.
  bool ConfirmProbe() const;
  int64_t FindMu(int64_t lambda);

  // --- history ---
  void TakeCheckpoint(const std::string& state, int32_t head, const TReach& reach, bool keep);
  const TCheckpoint& CheckpointAtOrBefore(int64_t step) const;
  // The tape at checkpoint c (one of Checkpoints) into TapeLength cells from `cells`.
  void RestoreTape(const TCheckpoint& c, uint32_t* cells) const;
  // Every other checkpoint goes (never a Keep one, nor the newest); the rest stand about
  // twice as far apart.
  void Thin();
  int64_t EpochStart() const;
  // Rebuilds configuration `step` into `buffer` (laid out like Buffer, guards included).
  void Rebuild(int64_t step, std::vector<uint32_t>& buffer, int32_t& head, std::string& state);
};

}  // namespace nastro
