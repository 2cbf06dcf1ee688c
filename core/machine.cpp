#include "core/machine.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text.h"

namespace nastro {

namespace {

// How the engine works, in short. The work tape holds interned symbols as byte offsets
// (id * sizeof(TEntry)) so that a symbol indexes its state's row directly. Small programs
// get rows over every symbol (no range check); larger ones a row per state over the range
// of symbols it reads, so a large program costs what its rules cost, not states x
// symbols. A step loads the cell, loads the entry and follows it; entries that need more
// than that (no rule, first use, a repeat in place) have no next row and send the loop
// to the slower path.
//
// Sweeps: an entry applied twice in a row keeps its state and reads its own symbol
// again, so the rest of the run up to the first different cell is applied at once
// (scanned sixteen cells at a time, filled when the rule writes another symbol). A rule
// whose runs are short steps cell by cell until the next round, so short runs cost no
// more than before.
//
// Loop check: the tape has a hash, the sum of weight(cell) * symbol, kept at each write
// and in O(1) per sweep through prefix sums of the weights. Brent's method keeps a
// tortoise configuration (a full copy); a hare that matches its hash, head and state is
// compared cell by cell, so a report is never a false alarm. The cycle length is then
// exact; its start is found by a binary search over the history, since
// "configuration t equals configuration t + lambda" stays true once it holds.
//
// History: a full copy of the tape every K units of work (and where the rules changed);
// K doubles and every other copy goes when there are too many, so memory stays bounded.
// Going to step n restores the copy at or before n and runs the engine forward.

struct TEntry {
  // Address of the next state's row minus its lowest symbol offset: the entry for symbol
  // offset v is at NextBase + v, one addition in the address and none on the way there.
  // 0 sends the fast loop to the slower path: no rule, not yet used since the reset
  // point (noted there, then set), or a rule that repeats in place for ever.
  uintptr_t NextBase = 0;
  uint32_t Write = 0;  // offset of the written symbol
  int8_t Move = 0;     // +1 right, -1 left, 0 stay
  uint8_t Real = 0;    // kind, below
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
  uint32_t Short = 0;  // short runs seen since the rule was last allowed to sweep
};

enum : uint8_t {
  kStep = 0,    // apply and go on
  kSweep = 1,   // keeps its state and moves: may apply to a run of cells
  kStay = 2,    // keeps state and symbol and does not move: repeats for ever
  kNoRule = 3,  // no rule is written for this state and symbol
};

constexpr uint32_t kEntrySize = sizeof(TEntry);
constexpr uint32_t kBlankId = 0;
// Held only by the guard cells outside the tape: no row reaches it, so the fast loop
// stops on a guard cell by itself and the head is carried round.
// Its id is never given to a name; a row that covers it holds no rule for it.
constexpr uint32_t kGuardId = 1;
constexpr uint32_t kGuardOffset = kGuardId * sizeof(TEntry);
// Guard cells on each side: the vector scan may read a few cells past the first one.
constexpr int32_t kPad = 16;

constexpr uint32_t Offset(uint32_t id) {
  return id * kEntrySize;
}
constexpr uint32_t IdOf(uint32_t offset) {
  return offset / kEntrySize;
}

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
  bool Dense = false;                                // rows over every symbol id below Symbols
  size_t Symbols = 0;                                // symbol ids when compiled
  std::unordered_map<uint64_t, uint32_t> SparseIds;  // state << 32 | offset -> entry
  bool Sweeps = true;
  // Entries whose runs were short: they step cell by cell until the next round lets
  // them try again, so that a machine of short runs pays nothing for sweeps.
  std::vector<TEntry*> Demoted;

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
    for (TEntry& e : Entries)
      if (e.Real != kNoRule) {
        e.Used = 0;
        e.NextBase = 0;
      }
  }
};

// The registers of a running configuration.
struct TRegs {
  uint32_t* P = nullptr;  // cell under the head (a guard cell right after crossing an end)
  uintptr_t Base = 0;
  uint32_t Lo = 0, Width = 0, State = 0;
  uint64_t Hash = 0;
  const TEntry* Entries = nullptr;
  const TCold* Cold = nullptr;
};

// What the loop check compares each configuration with.
struct TProbe {
  const uint64_t* Weights = nullptr;  // per buffer cell, guards 0
  const uint64_t* Prefix = nullptr;   // Prefix[i] = sum of Weights[0 .. i-1]
  const uint32_t* Buffer = nullptr;
  uint64_t Hash = 0;
  const uint32_t* Cell = nullptr;
  uint32_t State = 0;
};

// Up to `budget` plain steps. Stops before a cell outside the row (a guard cell, no
// rule), before an entry of another kind (a sweep only when the next cell continues the
// run), and with kHash right after a step whose configuration may equal the probe's.
// Loaded as a pair into a vector register the row's range would cost three extra
// instructions a step; plain loads are cheaper here.
#if defined(__GNUC__) && !defined(__clang__)
#define NASTRO_SCALAR_LOADS __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define NASTRO_SCALAR_LOADS
#endif

template <bool kHash, bool kDense>
NASTRO_SCALAR_LOADS int64_t RunSteps(TRegs& r, int64_t budget, const TProbe& probe) {
  uint32_t* p = r.P;
  uintptr_t base = r.Base;
  uint32_t lo = r.Lo, width = r.Width;
  uint64_t h = r.Hash;
  const TEntry* last = nullptr;
  int64_t n = 0;
  while (n < budget) {
    const uint32_t v = *p;
    if constexpr (!kDense) {
      if (v - lo >= width) break;
    }
    const TEntry* e = reinterpret_cast<const TEntry*>(base + v);
    const uintptr_t next = e->NextBase;
    if (next == 0) break;
    // The same rule twice in a row keeps its state and reads its own symbol again: a
    // run, applied at once by the caller. A run of one costs nothing here.
    if (e == last && e->Sweep) break;
    last = e;
    const uint32_t w = e->Write;
    *p = w;
    if constexpr (kHash) h += probe.Weights[p - probe.Buffer] * (uint64_t{w} - uint64_t{v});
    // A branch per direction, not p += move: the processor predicts where the head
    // goes and loads the next cell without waiting for this entry.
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
    base = next;
    if constexpr (!kDense) {
      const TCold& c = r.Cold[e - r.Entries];
      lo = c.NextLo;
      width = c.NextWidth;
    }
    ++n;
    if constexpr (kHash) {
      if (h == probe.Hash && p == probe.Cell && r.Cold[e - r.Entries].NextState == probe.State)
          [[unlikely]]
        break;
    }
  }
  r.P = p;
  r.Base = base;
  r.Lo = lo;
  r.Width = width;
  if (last != nullptr) r.State = r.Cold[last - r.Entries].NextState;
  r.Hash = h;
  return n;
}

#if defined(__SSE2__)
// Whether the sixteen cells from q up all hold the value every lane of `want` holds.
bool SixteenHold(const uint32_t* q, __m128i want) {
  const auto* v = reinterpret_cast<const __m128i*>(q);
  const __m128i all = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(v), want),
                                                  _mm_cmpeq_epi32(_mm_loadu_si128(v + 1), want)),
                                    _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(v + 2), want),
                                                  _mm_cmpeq_epi32(_mm_loadu_si128(v + 3), want)));
  return _mm_movemask_epi8(all) == 0xFFFF;
}
#endif

// Cells from p on (in direction d) that hold v, at most `most`; p itself holds v. The
// guard cells differ from every symbol, so the count never leaves the tape.
int64_t CountRun(const uint32_t* p, int32_t d, uint32_t v, int64_t most) {
  int64_t n = 1;
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi32(static_cast<int>(v));
  if (d > 0) {
    // Sixteen cells at a time while they all match (the guard cells stop a run, and
    // reading a little past the first one stays inside the padding).
    while (n + 16 <= most && SixteenHold(p + n, want)) n += 16;
    while (n < most) {
      const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
      const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(got, want)));
      if (same != 0xFFFF) {
        n += __builtin_ctz(~same) / 4;
        break;
      }
      n += 4;
    }
  } else {
    while (n + 16 <= most && SixteenHold(p - n - 15, want)) n += 16;
    while (n < most) {
      // Cells p - n - 3 .. p - n; the one nearest the head is the highest lane.
      const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - n - 3));
      const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(got, want)));
      if (same != 0xFFFF) {
        n += (__builtin_clz(~same & 0xFFFF) - 16) / 4;
        break;
      }
      n += 4;
    }
  }
#else
  while (n < most && p[d * n] == v) ++n;
#endif
  return std::min(n, most);
}

}  // namespace

struct TMachine::TEngine {
  // Interned symbols. Ids only grow between two reset points; ids no longer in use are
  // forgotten at a reset point once they are many (see Compact).
  std::deque<std::string> SymbolNames{"", ""};  // [kBlankId] "", [kGuardId] unused
  TNameMap SymbolIds;                           // every name but ""
  size_t CompactBelow = 1024;                   // compact when there are more names than this

  // kPad guard cells, TapeLength cells, kPad guard cells.
  std::vector<uint32_t> Buffer;

  std::shared_ptr<TProgram> Program;  // compiled from the rules; null when stale
  bool Sweeps = true;

  // Loop check: per cell weights and their prefix sums, the tortoise.
  std::vector<uint64_t> Weights, Prefix;
  std::vector<uint32_t> Tortoise;  // tape copy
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
    std::string State;
    std::shared_ptr<TProgram> Program;
    std::vector<uint32_t> Cells;
  };
  std::vector<TCheckpoint> Checkpoints;
  // A checkpoint once the engine has done this much work since the last one (a step
  // is 1, a sweep 8 + its cells / 8), so that rebuilding any step costs at most about
  // that much, however many steps the sweeps made.
  static constexpr int64_t kFirstEvery = int64_t{1} << 22;
  int64_t FirstEvery = kFirstEvery;
  int64_t Every = kFirstEvery;
  int64_t WorkSince = 0;
  std::vector<std::vector<uint32_t>> Spare;  // tape copies to reuse
  size_t MaxCheckpoints = 320;
  int64_t Step = 0, Highest = 0;
  bool RestartPending = true;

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
      if (Spare.size() < 8) Spare.push_back(std::move(c.Cells));
    Checkpoints.clear();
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
  enum class TStop { Budget, Halt, Probe };
  TStop Advance(TProgram& prog, TRegs& r, int64_t maxSteps, int64_t maxWork, bool hash,
                int64_t& done, int64_t* workDone = nullptr);
  void ApplyOne(TProgram& prog, TEntry& e, TRegs& r, bool hash);
  void Wrap(TRegs& r) {
    if (r.P < Begin())
      r.P = End() - 1;
    else if (r.P >= End())
      r.P = Begin();
  }
  TRegs RegsAt(TProgram& prog, int32_t head, uint32_t state) {
    TRegs r;
    r.P = Cell(head);
    SetState(prog, r, state);
    return r;
  }
  static void SetState(TProgram& prog, TRegs& r, uint32_t state) {
    r.State = state;
    r.Entries = prog.Entries.data();
    r.Cold = prog.Cold.data();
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
  uint64_t TapeHash() const;
  void StartBrent(const TRegs& r);
  void MoveTortoise(const TRegs& r);
  bool ConfirmProbe() const {
    return std::memcmp(Tortoise.data(), Cell(0), sizeof(uint32_t) * TapeLength) == 0;
  }
  int64_t FindMu(int64_t lambda);

  // --- history ---
  void TakeCheckpoint(const std::string& state, int32_t head, bool keep);
  const TCheckpoint& CheckpointAtOrBefore(int64_t step) const;
  int64_t EpochStart() const;
  // Rebuilds configuration `step` into `buffer` (laid out like Buffer, guards included).
  void Rebuild(int64_t step, std::vector<uint32_t>& buffer, int32_t& head, std::string& state);
};

std::shared_ptr<TProgram> TMachine::TEngine::Compile(const std::vector<TRule>& rules,
                                                     std::string_view start) {
  auto prog = std::make_shared<TProgram>();
  prog->Sweeps = Sweeps;
  struct TIds {
    uint32_t Cur, Read, Next, Write;
    int32_t Move;
  };
  // States numbered first in order of appearance, then renumbered by a walk from the
  // start state, so that the rows a run visits lie together whatever the file's order.
  std::vector<std::string> names;
  TNameMap ids;
  std::vector<TIds> rs;
  rs.reserve(rules.size());
  if (!start.empty()) Intern(ids, names, start);
  for (const TRule& r : rules) {
    const uint32_t cur = Intern(ids, names, r.CurState);
    const uint32_t read = Offset(SymbolId(r.ReadSym));
    const uint32_t next = Intern(ids, names, r.NextState);
    const uint32_t write = Offset(SymbolId(r.WriteSym));
    rs.push_back({cur, read, next, write, MoveOf(r.Move)});
  }
  const size_t states = names.size();
  std::vector<std::vector<uint32_t>> successors(states);
  for (const TIds& r : rs) successors[r.Cur].push_back(r.Next);
  std::vector<uint32_t> order(states, UINT32_MAX), walk;
  walk.reserve(states);
  for (uint32_t root = 0; root < states; ++root) {
    if (order[root] != UINT32_MAX) continue;
    order[root] = static_cast<uint32_t>(walk.size());
    walk.push_back(root);
    for (size_t i = walk.size() - 1; i < walk.size(); ++i)
      for (uint32_t s : successors[walk[i]])
        if (order[s] == UINT32_MAX) {
          order[s] = static_cast<uint32_t>(walk.size());
          walk.push_back(s);
        }
  }
  prog->StateNames.resize(states);
  for (uint32_t old = 0; old < states; ++old) {
    prog->StateNames[order[old]] = std::move(names[old]);
    prog->StateIds.emplace(prog->StateNames[order[old]], order[old]);
  }
  for (TIds& r : rs) {
    r.Cur = order[r.Cur];
    r.Next = order[r.Next];
  }
  // Each state's row covers the symbols it reads.
  std::vector<uint32_t> lo(states, UINT32_MAX), hi(states, 0);
  for (const TIds& r : rs) {
    lo[r.Cur] = std::min(lo[r.Cur], r.Read);
    hi[r.Cur] = std::max(hi[r.Cur], r.Read);
  }
  size_t total = 0;
  prog->RowFirst.resize(states);
  prog->RowLo.resize(states);
  prog->RowWidth.resize(states);
  prog->Symbols = SymbolNames.size();
  prog->Dense = states * prog->Symbols <= kDenseLimit;
  for (size_t q = 0; q < states && prog->Dense; ++q) {
    prog->RowFirst[q] = static_cast<uint32_t>(total);
    prog->RowLo[q] = 0;
    prog->RowWidth[q] = static_cast<uint32_t>(prog->Symbols * kEntrySize);
    total += prog->Symbols;
  }
  for (size_t q = 0; q < states && !prog->Dense; ++q) {
    prog->RowFirst[q] = static_cast<uint32_t>(total);
    if (lo[q] == UINT32_MAX) {
      prog->RowLo[q] = prog->RowWidth[q] = 0;
      continue;
    }
    prog->RowLo[q] = lo[q];
    prog->RowWidth[q] = hi[q] - lo[q] + kEntrySize;
    total += (hi[q] - lo[q]) / kEntrySize + 1;
    if (total > std::max(kRowEntryLimit, 8 * rules.size())) break;
  }
  prog->Sparse = total > std::max(kRowEntryLimit, 8 * rules.size());
  auto fill = [&](TEntry& e, const TIds& r) {
    e.Write = r.Write;
    e.Move = static_cast<int8_t>(r.Move);
    prog->ColdOf(&e).NextState = r.Next;
    uint8_t kind = kStep;
    if (prog->Sweeps && r.Next == r.Cur) {
      if (r.Move != 0)
        kind = kSweep;
      else if (r.Write == r.Read)
        kind = kStay;
    }
    e.Real = kind;
    e.Used = 0;
    e.Sweep = kind == kSweep;
  };
  if (prog->Sparse) {
    std::fill(prog->RowWidth.begin(), prog->RowWidth.end(), 0);
    std::fill(prog->RowLo.begin(), prog->RowLo.end(), 0);
    std::fill(prog->RowFirst.begin(), prog->RowFirst.end(), 0);
    prog->Entries.reserve(rs.size());
    for (size_t i = 0; i < rs.size(); ++i) {
      const auto [it, added] = prog->SparseIds.try_emplace(
          uint64_t{rs[i].Cur} << 32 | rs[i].Read, static_cast<uint32_t>(prog->Entries.size()));
      if (!added) continue;
      prog->Entries.emplace_back();
      prog->Cold.emplace_back();
      fill(prog->Entries.back(), rs[i]);
      prog->EntryRule.push_back(static_cast<int32_t>(i));
    }
  } else {
    prog->Entries.resize(total);
    prog->Cold.resize(total);
    prog->EntryRule.assign(total, -1);
    for (TEntry& e : prog->Entries) e.Real = kNoRule;
    // The first rule for a state and symbol wins, so later ones never overwrite.
    for (size_t i = 0; i < rs.size(); ++i) {
      const size_t at =
          prog->RowFirst[rs[i].Cur] + (rs[i].Read - prog->RowLo[rs[i].Cur]) / kEntrySize;
      if (prog->EntryRule[at] >= 0) continue;
      prog->EntryRule[at] = static_cast<int32_t>(i);
      fill(prog->Entries[at], rs[i]);
    }
  }
  return prog;
}

// Applies one step of entry e (whose rule matches) through the slow path.
void TMachine::TEngine::ApplyOne(TProgram& prog, TEntry& e, TRegs& r, bool hash) {
  const uint32_t v = *r.P;
  *r.P = e.Write;
  if (hash) r.Hash += Probe.Weights[r.P - Buffer.data()] * (uint64_t{e.Write} - uint64_t{v});
  r.P += e.Move;
  SetState(prog, r, prog.ColdOf(&e).NextState);
  Wrap(r);
}

TMachine::TEngine::TStop TMachine::TEngine::Advance(TProgram& prog, TRegs& r, int64_t maxSteps,
                                                    int64_t maxWork, bool hash, int64_t& done,
                                                    int64_t* workDone) {
  done = 0;
  for (TEntry* d : prog.Demoted) {
    d->Sweep = 1;
    prog.ColdOf(d).Short = 0;
  }
  prog.Demoted.clear();
  int64_t ownWork = 0;
  int64_t& work = workDone != nullptr ? *workDone : ownWork;
  work = 0;
  while (done < maxSteps && work < maxWork) {
    const int64_t budget = std::min(maxSteps - done, maxWork - work);
    const int64_t n = prog.Dense ? (hash ? RunSteps<true, true>(r, budget, Probe)
                                         : RunSteps<false, true>(r, budget, Probe))
                                 : (hash ? RunSteps<true, false>(r, budget, Probe)
                                         : RunSteps<false, false>(r, budget, Probe));
    done += n;
    work += n;
    if (r.P < Begin() || r.P >= End()) {
      Wrap(r);
      if (hash && ProbeMatches(r)) return TStop::Probe;
      continue;
    }
    if (hash && n > 0 && ProbeMatches(r)) return TStop::Probe;
    if (done >= maxSteps || work >= maxWork) break;
    // Stopped before an entry the fast loop does not apply by itself.
    const uint32_t v = *r.P;
    TEntry* e = prog.Find(r.State, v);
    if (e == nullptr || e->Real == kNoRule) return TStop::Halt;
    if (!e->Used) {
      e->Used = 1;
      if (e->Real != kStay) {
        // From now on the fast loop applies it.
        TCold& c = prog.ColdOf(e);
        e->NextBase = prog.Sparse ? 1 : prog.Base(c.NextState);
        c.NextLo = prog.Sparse ? 0 : prog.RowLo[c.NextState];
        c.NextWidth = prog.Sparse ? 0 : prog.RowWidth[c.NextState];
      }
    }
    const int64_t left = maxSteps - done;
    if (e->Real == kSweep) {
      const int32_t d = e->Move;
      int64_t most = left;
      if (hash && r.State == Probe.State) {
        // The configuration may equal the probe's only where the head reaches its cell:
        // the sweep stops there to be compared.
        const int64_t at = (Probe.Cell - r.P) * d;
        if (at >= 1 && at < most) most = at;
      }
      const int64_t k = CountRun(r.P, d, v, most);
      if (k < 8 && ++prog.ColdOf(e).Short >= 4) {
        e->Sweep = 0;
        prog.Demoted.push_back(e);
      }
      const uint32_t w = e->Write;
      uint32_t* first = d > 0 ? r.P : r.P - (k - 1);
      if (w != v) {
        std::fill_n(first, k, w);
        if (hash) {
          const size_t a = static_cast<size_t>(first - Buffer.data());
          r.Hash += (Probe.Prefix[a + k] - Probe.Prefix[a]) * (uint64_t{w} - uint64_t{v});
        }
      }
      r.P += d * k;
      done += k;
      work += 8 + k / 8;
      Wrap(r);
      if (hash && ProbeMatches(r)) return TStop::Probe;
      continue;
    }
    if (e->Real == kStay) {
      // The same configuration for ever: equal to the probe after one step if at all.
      const int64_t k = hash && ProbeMatches(r) ? 1 : left;
      done += k;
      work += 8;
      if (hash && ProbeMatches(r)) return TStop::Probe;
      continue;
    }
    ApplyOne(prog, *e, r, hash);
    ++done;
    ++work;
    if (hash && ProbeMatches(r)) return TStop::Probe;
  }
  return TStop::Budget;
}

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

void TMachine::TEngine::StartBrent(const TRegs& r) {
  EnsureWeights();
  Tortoise.resize(TapeLength);
  MoveTortoise(r);
  Power = 1;
  BrentActive = true;
}

void TMachine::TEngine::TakeCheckpoint(const std::string& state, int32_t head, bool keep) {
  if (!Checkpoints.empty() && Checkpoints.back().Step == Step) Checkpoints.pop_back();
  TCheckpoint& c = Checkpoints.emplace_back();
  c.Step = Step;
  c.Keep = keep;
  c.Head = head;
  c.State = state;
  c.Program = Program;
  if (!Spare.empty()) {
    c.Cells = std::move(Spare.back());
    Spare.pop_back();
  }
  c.Cells.assign(Cell(0), Cell(0) + TapeLength);
  WorkSince = 0;
  if (Checkpoints.size() <= MaxCheckpoints) return;
  // Too many: every other one goes (never where a stretch begins, nor the newest), the
  // rest stand about twice as far apart.
  Every *= 2;
  std::vector<TCheckpoint> kept;
  kept.reserve(Checkpoints.size());
  bool drop = false;
  for (size_t i = 0; i < Checkpoints.size(); ++i) {
    TCheckpoint& k = Checkpoints[i];
    if (k.Keep || i + 1 == Checkpoints.size()) {
      kept.push_back(std::move(k));
      drop = true;
      continue;
    }
    if (drop)
      Spare.push_back(std::move(k.Cells));
    else
      kept.push_back(std::move(k));
    drop = !drop;
  }
  Checkpoints = std::move(kept);
}

const TMachine::TEngine::TCheckpoint& TMachine::TEngine::CheckpointAtOrBefore(int64_t step) const {
  auto it = std::upper_bound(Checkpoints.begin(), Checkpoints.end(), step,
                             [](int64_t s, const TCheckpoint& c) { return s < c.Step; });
  assert(it != Checkpoints.begin());
  return *std::prev(it);
}

int64_t TMachine::TEngine::EpochStart() const {
  for (auto it = Checkpoints.rbegin(); it != Checkpoints.rend(); ++it)
    if (it->Keep) return it->Step;
  return 0;
}

void TMachine::TEngine::Rebuild(int64_t step, std::vector<uint32_t>& buffer, int32_t& head,
                                std::string& stateName) {
  const TCheckpoint& c = CheckpointAtOrBefore(step);
  const std::shared_ptr<TProgram> program = c.Program;
  buffer.resize(Buffer.size());
  std::fill_n(buffer.begin(), kPad, kGuardOffset);
  std::fill_n(buffer.end() - kPad, kPad, kGuardOffset);
  std::copy(c.Cells.begin(), c.Cells.end(), buffer.begin() + kPad);
  head = c.Head;
  stateName = c.State;
  if (step == c.Step) return;
  const auto it = program->StateIds.find(c.State);
  assert(it != program->StateIds.end());
  // Run forward on the given buffer: swap it in, so the engine's cell helpers apply.
  Buffer.swap(buffer);
  TRegs r = RegsAt(*program, head, it->second);
  int64_t done = 0;
  Advance(*program, r, step - c.Step, INT64_MAX, false, done);
  assert(done == step - c.Step);
  head = IndexOf(r.P);
  stateName = program->StateNames[r.State];
  Buffer.swap(buffer);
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

TMachine::TMachine()
    : FSymbols{""}, FStates{""}, FInputTape(TapeLength), FEngine(std::make_unique<TEngine>()) {}

TMachine::~TMachine() = default;

// Forgets the symbols neither the work tape nor the rules hold; renumbers the rest.
void TMachine::TEngine::Compact(const std::vector<TRule>& rules) {
  std::vector<uint32_t> map(SymbolNames.size(), UINT32_MAX);
  std::deque<std::string> names{"", ""};
  TNameMap ids;
  map[kBlankId] = kBlankId;
  map[kGuardId] = kGuardId;
  auto keep = [&](uint32_t old) {
    if (map[old] != UINT32_MAX) return;
    map[old] = static_cast<uint32_t>(names.size());
    names.push_back(SymbolNames[old]);
    ids.emplace(names.back(), map[old]);
  };
  for (const TRule& r : rules)
    for (const std::string* s : {&r.ReadSym, &r.WriteSym})
      if (const auto it = SymbolIds.find(*s); it != SymbolIds.end()) keep(it->second);
  for (uint32_t* p = Begin(); p != End(); ++p) {
    keep(IdOf(*p));
    *p = Offset(map[IdOf(*p)]);
  }
  SymbolNames.swap(names);
  SymbolIds.swap(ids);
  CompactBelow = std::max<size_t>(1024, 2 * SymbolNames.size());
  Program.reset();
  DropHistory();
}

void TMachine::TEngine::Prepare(const std::vector<TRule>& rules, const std::string& state,
                                int32_t head) {
  // Full rows must cover every symbol the tape may hold. New names come only with a
  // change of the configuration from outside, a reset point, where nothing older is
  // replayed any more.
  if (Program && Program->Dense && Program->Symbols != SymbolNames.size()) Program.reset();
  if (!Program) Program = Compile(rules, state);
  if (RestartPending) {
    RestartPending = false;
    Step = Highest = 0;
    ClearCheckpoints();
    Every = FirstEvery;
    WorkSince = 0;
    LoopFound.reset();
    LoopReported = false;
    BrentActive = false;
    Program->ResetUse();
    TakeCheckpoint(state, head, true);
    return;
  }
  if (Step < Highest) {
    // Going on from an earlier step: the steps that followed are dropped.
    while (Checkpoints.back().Step > Step) {
      if (Spare.size() < 8) Spare.push_back(std::move(Checkpoints.back().Cells));
      Checkpoints.pop_back();
    }
    Highest = Step;
    if (LoopFound && LoopFound->ProvenAt > Step) {
      LoopFound.reset();
      LoopReported = false;
    }
    BrentActive = false;
  }
  if (Checkpoints.back().Program != Program) {
    // The rules changed: what follows is replayed under the new ones.
    TakeCheckpoint(state, head, true);
    BrentActive = false;
    LoopFound.reset();
    LoopReported = false;
  }
}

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
  FEngine->CompactIfMany(FRules);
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
  FEngine->Program.reset();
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
  const uint32_t v = Offset(FEngine->SymbolId(s));
  uint32_t* cell = FEngine->Cell(i);
  if (*cell == v) return;
  *cell = v;
  FEngine->RestartPending = true;
}

void TMachine::ClearWorkTape() {
  TEngine& e = *FEngine;
  std::fill(e.Begin(), e.End(), Offset(kBlankId));
  e.RestartPending = true;
  e.CompactIfMany(FRules);
}

void TMachine::ResetTape() {
  TEngine& e = *FEngine;
  if (e.SymbolNames.size() > e.CompactBelow) {
    // The work tape is about to be replaced: only the rules' symbols stay in use.
    std::fill(e.Begin(), e.End(), Offset(kBlankId));
    e.Compact(FRules);
  }
  uint32_t* cell = e.Begin();
  for (const std::string& s : FInputTape)
    *cell++ = s.empty() ? Offset(kBlankId) : Offset(e.SymbolId(s));
  FHeadPos = 0;
  e.RestartPending = true;
}

void TMachine::SetCurrentState(std::string_view s) {
  if (s == FCurrentState) return;
  FCurrentState = s;
  FEngine->RestartPending = true;
}

void TMachine::SetHeadPos(int32_t h) {
  assert(h >= 0 && h < TapeLength);
  if (h == FHeadPos) return;
  FHeadPos = TapeIndex(h);
  FEngine->RestartPending = true;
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
  // Work units (a step, or a sweep's cells / 8) between two looks at the clock.
  constexpr int64_t kWorkPerClock = int64_t{1} << 15;
  TBurstResult result;
  if (maxSteps <= 0) {
    result.End = TBurstEnd::StepLimit;
    return result;
  }
  TEngine& e = *FEngine;
  e.Prepare(FRules, FCurrentState, FHeadPos);
  const std::shared_ptr<TProgram> program = e.Program;
  TProgram& prog = *program;
  const auto stateIt = prog.StateIds.find(FCurrentState);
  if (stateIt == prog.StateIds.end()) return result;  // no rule is written for this state

  TRegs r = e.RegsAt(prog, FHeadPos, stateIt->second);
  const bool check = FLoopCheck && !e.LoopReported;
  if (check) {
    if (!e.BrentActive) {
      e.EnsureWeights();
      r.Hash = e.TapeHash();
      e.StartBrent(r);
    } else {
      r.Hash = e.LiveHash;
    }
  } else {
    e.BrentActive = false;
  }

  const auto start = FFastMode ? Clock::now() : Clock::time_point{};  // one step needs no clock
  const int64_t limit = FFastMode ? maxSteps : 1;
  int64_t steps = 0;
  for (;;) {
    if (e.WorkSince >= e.Every) e.TakeCheckpoint(prog.StateNames[r.State], e.IndexOf(r.P), false);
    if (check && e.Step == e.TortoiseStep + e.Power) {
      e.MoveTortoise(r);
      e.Power *= 2;
    }
    if (steps == limit) {
      result.End = FFastMode ? TBurstEnd::StepLimit : TBurstEnd::FastModeOff;
      break;
    }
    int64_t chunk = limit - steps;
    if (check) chunk = std::min(chunk, e.TortoiseStep + e.Power - e.Step);
    int64_t done = 0, work = 0;
    const TEngine::TStop stop = e.Advance(
        prog, r, chunk, std::min(kWorkPerClock, e.Every - e.WorkSince), check, done, &work);
    e.WorkSince += work;
    steps += done;
    e.Step += done;
    if (stop == TEngine::TStop::Halt) {
      result.End = TBurstEnd::NoRule;
      break;
    }
    if (stop == TEngine::TStop::Probe && e.ConfirmProbe()) {
      const int64_t lambda = e.Step - e.TortoiseStep;
      e.LiveHash = r.Hash;
      const int64_t mu = e.FindMu(lambda);
      e.LoopFound = TLoop{mu, lambda, e.Step};
      e.LoopReported = true;
      e.BrentActive = false;
      result.End = TBurstEnd::Loop;
      break;
    }
    if (steps == limit) continue;  // the checkpoint or tortoise of this step first
    if (FFastMode && Clock::now() - start >= slice) {
      result.End = TBurstEnd::TimeUp;
      break;
    }
  }
  if (e.WorkSince >= e.Every) e.TakeCheckpoint(prog.StateNames[r.State], e.IndexOf(r.P), false);
  e.Highest = e.Step;
  e.LiveHash = r.Hash;
  result.Steps = steps;
  if (steps > 0) {
    FCurrentState = prog.StateNames[r.State];
    FHeadPos = e.IndexOf(r.P);
  }
  return result;
}

void TMachine::RestartHistory() {
  FEngine->RestartPending = true;
}

int64_t TMachine::Steps() const {
  return FEngine->RestartPending ? 0 : FEngine->Step;
}

int64_t TMachine::HighestStep() const {
  return FEngine->RestartPending ? 0 : FEngine->Highest;
}

std::optional<THalt> TMachine::HaltReason() const {
  if (FindRule() >= 0) return std::nullopt;
  return THalt{FCurrentState, WorkCell(FHeadPos)};
}

void TMachine::SetLoopCheck(bool on) {
  FLoopCheck = on;
  if (!on) FEngine->BrentActive = false;
}

std::optional<TLoop> TMachine::Loop() const {
  const TEngine& e = *FEngine;
  if (e.RestartPending || !e.LoopFound || e.Step < e.LoopFound->ProvenAt) return std::nullopt;
  return e.LoopFound;
}

bool TMachine::StepBack() {
  return Steps() > 0 && GoToStep(Steps() - 1);
}

bool TMachine::GoToStep(int64_t step) {
  TEngine& e = *FEngine;
  if (step < 0 || step > HighestStep()) return false;
  if (e.RestartPending || step == e.Step) return true;
  const TEngine::TCheckpoint& c = e.CheckpointAtOrBefore(step);
  const std::shared_ptr<TProgram> program = c.Program;
  int64_t from = e.Step;
  std::string state = FCurrentState;
  int32_t head = FHeadPos;
  if (!(e.Step < step && c.Step <= e.Step)) {
    // Not on the way forward from here: start from the checkpoint.
    std::copy(c.Cells.begin(), c.Cells.end(), e.Begin());
    from = c.Step;
    state = c.State;
    head = c.Head;
  }
  if (step > from) {
    const auto it = program->StateIds.find(state);
    assert(it != program->StateIds.end());
    TRegs r = e.RegsAt(*program, head, it->second);
    int64_t done = 0;
    e.Advance(*program, r, step - from, INT64_MAX, false, done);
    assert(done == step - from);
    state = program->StateNames[r.State];
    head = e.IndexOf(r.P);
  }
  FCurrentState = std::move(state);
  FHeadPos = head;
  e.Step = step;
  e.BrentActive = false;
  return true;
}

size_t TMachine::HistoryBytes() const {
  size_t bytes = FEngine->Tortoise.capacity() * sizeof(uint32_t);
  for (const auto& c : FEngine->Checkpoints) bytes += c.Cells.capacity() * sizeof(uint32_t);
  return bytes;
}

std::vector<bool> TMachine::UsedRules() const {
  std::vector<bool> used(FRules.size());
  const TEngine& e = *FEngine;
  if (e.RestartPending || !e.Program) return used;
  const TProgram& prog = *e.Program;
  for (size_t i = 0; i < prog.Entries.size(); ++i) {
    const TEntry& entry = prog.Entries[i];
    const int32_t rule = prog.EntryRule[i];
    if (rule >= 0 && entry.Real != kNoRule && entry.Used && static_cast<size_t>(rule) < used.size())
      used[rule] = true;
  }
  return used;
}

void TMachine::SetSweeps(bool on) {
  if (FEngine->Sweeps == on) return;
  FEngine->Sweeps = on;
  FEngine->Program.reset();
}

void TMachine::SetHistorySpacing(int64_t work, size_t count) {
  FEngine->FirstEvery = FEngine->Every = std::max<int64_t>(1, work);
  FEngine->MaxCheckpoints = std::max<size_t>(4, count);
}

size_t TMachine::InternedSymbols() const {
  return FEngine->SymbolNames.size();
}

}  // namespace nastro
