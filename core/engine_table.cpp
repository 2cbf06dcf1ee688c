// The compiled table and the run over it: the hot loop, its sweeps and the burst that
// drives them.
#include <bit>
#include <chrono>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/engine.h"

namespace nastro {

namespace {

// Up to `budget` plain steps. Stops before a symbol outside the row (no rule), before an entry of
// another kind (a sweep only when the next cell continues the run), and with kHash right after a
// step whose configuration may equal the probe's. Loaded as a pair into a vector register the row's
// range would cost three extra instructions a step; plain loads are cheaper here.
#if defined(__GNUC__) && !defined(__clang__)
#define NASTRO_SCALAR_LOADS __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define NASTRO_SCALAR_LOADS
#endif

template <bool kHash, bool kDense, bool kTrack, bool kRuns>
NASTRO_SCALAR_LOADS int64_t RunSteps(TRegs& r, int64_t budget, const TProbe& probe) {
  r.At = nullptr;
  // Full rows hold no entry for a guard cell: the head starts on the tape.
  assert(r.P >= r.Origin && r.P < r.Origin + TapeLength);
  if (budget <= 0) return 0;
  uint32_t* p = r.P;
  uintptr_t base = r.Base;
  uint32_t lo = r.Lo, width = r.Width;
  uint64_t h = r.Hash;
  // The entry last applied, for its next state; with rows over every symbol the row's
  // address says the state, one register fewer in the loop.
  const TEntry* last = nullptr;
  // The head's reach in this lap's addresses: a compare and a conditional move beside
  // each move, off the chain of loads a step waits on (a branch would mispredict while
  // the head explores).
  uintptr_t low = r.Low - r.Shift, high = r.High - r.Shift;
  const uint32_t* const first = r.Origin;
  const uint32_t* const final = r.Origin + (TapeLength - 1);
  constexpr intptr_t kLap = intptr_t{TapeLength} * sizeof(uint32_t);
  // The probe in registers, and a cell's weight found from its address in one step:
  // weights are twice as wide as cells.
  const uint64_t probeHash = probe.Hash;
  const uintptr_t weightBase =
      reinterpret_cast<uintptr_t>(probe.Weights) - 2 * reinterpret_cast<uintptr_t>(probe.Buffer);
  int64_t left = budget;
  int64_t laps = 0;  // net turns at the tape's ends, without kTrack
  for (;;) {
    const uint32_t v = *p;
    if constexpr (!kDense) {
      if (v - lo >= width) break;
    }
    const TEntry* e = reinterpret_cast<const TEntry*>(base + v);
    const uintptr_t next = e->NextBase;
    // The one test a step makes: entries that sweep have no next row either.
    if (next == 0) {
      r.At = e;
      break;
    }
    if constexpr (!kDense) last = e;
    const uint32_t w = e->Write;
    *p = w;
    if constexpr (kHash) {
      const auto* weight =
          reinterpret_cast<const uint64_t*>(weightBase + 2 * reinterpret_cast<uintptr_t>(p));
      h += *weight * (uint64_t{w} - uint64_t{v});
    }
    // A branch per direction, not p += move: the processor predicts where the head
    // goes and loads the next cell without waiting for this entry. The head comes round
    // at the tape's ends right here: a machine working across them (a counter whose
    // lowest digit sits left of cell 0) would otherwise leave the loop at each crossing.
    switch (e->Move) {
      case 1: {
        if constexpr (!kTrack) {
          // Without the reach to watch, the turn at the tape's end is a select, not a
          // branch: a head wandering over the whole tape crosses it often.
          const bool end = p == final;
          p = end ? const_cast<uint32_t*>(first) : p + 1;
          laps += end;
          break;
        }
        if (p == final) [[unlikely]] {
          p = const_cast<uint32_t*>(first);
          r.Shift += kLap;
          low -= kLap;
          high -= kLap;
        } else {
          ++p;
        }
        if constexpr (kTrack) high = std::max(high, reinterpret_cast<uintptr_t>(p));
        KeepBranch();
        break;
      }
      case -1: {
        if constexpr (!kTrack) {
          const bool start = p == first;
          p = start ? const_cast<uint32_t*>(final) : p - 1;
          laps -= start;
          break;
        }
        if (p == first) [[unlikely]] {
          p = const_cast<uint32_t*>(final);
          r.Shift -= kLap;
          low += kLap;
          high += kLap;
        } else {
          --p;
        }
        if constexpr (kTrack) low = std::min(low, reinterpret_cast<uintptr_t>(p));
        KeepBranch();
        break;
      }
      default:
        break;
    }
    // With kRuns the row is replaced only when the state changes. Tested rather than
    // copied, the next step's entry address waits on a guess the processor checks later
    // instead of on this entry's load: a run in one state (a walk, a carry too short to
    // sweep) steps at the speed of its cell loads, not of the chain through the table.
    // Programs whose states seldom repeat lose by the test, and go without it.
    if (!kRuns || next != base) [[likely]] {
      base = next;
      if constexpr (kRuns) Launder(base);
      if constexpr (!kDense) {
        const TCold& c = r.Cold[e - r.Entries];
        lo = c.NextLo;
        width = c.NextWidth;
      }
    }
    // Advance compares the probe after every return, so the budget is tested first.
    if (--left == 0) break;
    if constexpr (kHash) {
      // A row's address stands for its state (Advance compares the state itself).
      if (h == probeHash && p == probe.Cell && next == probe.Base) [[unlikely]]
        break;
    }
  }
  if constexpr (!kTrack) {
    r.Shift += laps * kLap;
    low -= laps * kLap;
    high -= laps * kLap;
  }
  r.P = p;
  r.Low = low + r.Shift;
  r.High = high + r.Shift;
  r.Base = base;
  r.Lo = lo;
  r.Width = width;
  if constexpr (kDense) {
    if (left != budget) {
      const auto row =
          static_cast<uint32_t>((base - reinterpret_cast<uintptr_t>(r.Entries)) / kEntrySize);
      r.State = (row >> r.RowShift) * r.RowInverse;
    }
  } else if (last != nullptr) {
    r.State = r.Cold[last - r.Entries].NextState;
  }
  r.Hash = h;
  return budget - left;
}

// RunSteps for the program and the stretch at hand.
template <bool kRuns>
int64_t RunAny(const TProgram& prog, TRegs& r, int64_t budget, bool hash, bool track,
               const TProbe& probe) {
  if (prog.Dense)
    return hash ? (track ? RunSteps<true, true, true, kRuns>(r, budget, probe)
                         : RunSteps<true, true, false, kRuns>(r, budget, probe))
                : (track ? RunSteps<false, true, true, kRuns>(r, budget, probe)
                         : RunSteps<false, true, false, kRuns>(r, budget, probe));
  return hash ? (track ? RunSteps<true, false, true, kRuns>(r, budget, probe)
                       : RunSteps<true, false, false, kRuns>(r, budget, probe))
              : (track ? RunSteps<false, false, true, kRuns>(r, budget, probe)
                       : RunSteps<false, false, false, kRuns>(r, budget, probe));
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

#if defined(__SSE2__)
// Lanes of the four cells from q up that hold one of the K symbols, as a byte mask.
template <int K>
__m128i FourIn(const uint32_t* q, const __m128i* want) {
  const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
  __m128i in = _mm_cmpeq_epi32(got, want[0]);
  for (int i = 1; i < K; ++i) in = _mm_or_si128(in, _mm_cmpeq_epi32(got, want[i]));
  return in;
}

// Cells from p on (in direction d) that hold one of the K symbols, at most `most`; p
// itself is one. Sixteen cells at a time while all belong, then four at a time.
template <int K>
int64_t CountInK(const uint32_t* p, int32_t d, const uint32_t* symbols, int64_t most) {
  __m128i want[K];
  for (int i = 0; i < K; ++i) want[i] = _mm_set1_epi32(static_cast<int>(symbols[i]));
  int64_t n = 1;
  if (d > 0) {
    while (n + 16 <= most) {
      const __m128i all =
          _mm_and_si128(_mm_and_si128(FourIn<K>(p + n, want), FourIn<K>(p + n + 4, want)),
                        _mm_and_si128(FourIn<K>(p + n + 8, want), FourIn<K>(p + n + 12, want)));
      if (_mm_movemask_epi8(all) != 0xFFFF) break;
      n += 16;
    }
    while (n < most) {
      const unsigned in = static_cast<unsigned>(_mm_movemask_epi8(FourIn<K>(p + n, want)));
      if (in != 0xFFFF) {
        n += __builtin_ctz(~in) / 4;
        break;
      }
      n += 4;
    }
  } else {
    while (n + 16 <= most) {
      const __m128i all =
          _mm_and_si128(_mm_and_si128(FourIn<K>(p - n - 15, want), FourIn<K>(p - n - 11, want)),
                        _mm_and_si128(FourIn<K>(p - n - 7, want), FourIn<K>(p - n - 3, want)));
      if (_mm_movemask_epi8(all) != 0xFFFF) break;
      n += 16;
    }
    while (n < most) {
      // Cells p - n - 3 .. p - n; the one nearest the head is the highest lane.
      const unsigned in = static_cast<unsigned>(_mm_movemask_epi8(FourIn<K>(p - n - 3, want)));
      if (in != 0xFFFF) {
        n += (__builtin_clz(~in & 0xFFFF) - 16) / 4;
        break;
      }
      n += 4;
    }
  }
  return std::min(n, most);
}
#endif

// Cells from p on (in direction d) whose symbols the set holds, at most `most`; p itself
// is one. Like CountRun, for the several symbols of a travel set. The guard cells hold
// no symbol of any set, so the count never leaves the tape.
int64_t CountIn(const uint32_t* p, int32_t d, const TSweepSet& set, int64_t most) {
  switch (set.Count) {
    case 1:
      return CountRun(p, d, set.Want[0], most);
#if defined(__SSE2__)
    case 2:
      return CountInK<2>(p, d, set.Want, most);
    case 3:
      return CountInK<3>(p, d, set.Want, most);
    case 4:
      return CountInK<4>(p, d, set.Want, most);
#endif
    default:
      break;
  }
  int64_t n = 1;
  while (n < most && set.Holds(p[d * n])) ++n;
  return n;
}

// Cells from the head to the nearest end of its reach from which a stretch of steps runs
// without watching the reach (it is then at most this long).
constexpr int64_t kUntrackedRoom = 256;

}  // namespace

std::shared_ptr<TProgram> TMachine::TEngine::Compile(const std::vector<TRule>& rules,
                                                     std::string_view start) {
  auto prog = std::make_shared<TProgram>();
  prog->Sweeps = Sweeps;
  const bool travel = Sweeps && TravelSweeps && !StopsCompiled;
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
  // Runs in one state are common when one rule in eight keeps its state; the loop's test
  // for a change of state then pays only if a state ends its run where the head turns
  // back (the end of the input, the marker), so that the test goes wrong only where the
  // move does anyway. A state left on the way (a walk in states that take turns) would
  // make it go wrong on its own.
  {
    constexpr int32_t kNone = 0, kMixed = 2;
    std::vector<int32_t> runs(states, kNone);  // each state's direction while it keeps itself
    size_t keep = 0;
    for (const TIds& r : rs) {
      if (r.Next != r.Cur || r.Move == 0) continue;
      ++keep;
      int32_t& d = runs[r.Cur];
      d = d == kNone || d == r.Move ? r.Move : kMixed;
    }
    bool turns = true;
    for (const TIds& r : rs)
      if (r.Next != r.Cur && runs[r.Cur] != kNone && r.Move != -runs[r.Cur]) turns = false;
    prog->StateRuns = turns && 8 * keep >= rs.size();
  }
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
  if (prog->Dense) {
    const auto symbols = static_cast<uint32_t>(prog->Symbols);
    prog->RowShift = static_cast<uint32_t>(std::countr_zero(symbols));
    const uint32_t odd = symbols >> prog->RowShift;
    // Newton's iteration for odd's inverse modulo 2^32: each round doubles the bits.
    uint32_t inverse = odd;
    for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
    prog->RowInverse = inverse;
  }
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
    e.Kind = kind;
    e.Used = 0;
    e.Sweep = 0;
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
    for (TEntry& e : prog->Entries) e.Kind = kNoRule;
    // The first rule for a state and symbol wins, so later ones never overwrite.
    for (size_t i = 0; i < rs.size(); ++i) {
      const size_t at =
          prog->RowFirst[rs[i].Cur] + (rs[i].Read - prog->RowLo[rs[i].Cur]) / kEntrySize;
      if (prog->EntryRule[at] >= 0) continue;
      prog->EntryRule[at] = static_cast<int32_t>(i);
      fill(prog->Entries[at], rs[i]);
    }
  }
  // Sweep sets: the write-back rules of a state moving one way together, every other
  // rule that keeps its state and moves alone.
  std::map<std::pair<uint32_t, int32_t>, uint32_t> travelSets;
  for (size_t i = 0; i < prog->Entries.size(); ++i) {
    TEntry& e = prog->Entries[i];
    if (e.Kind != kSweep) continue;
    const TIds& r = rs[static_cast<size_t>(prog->EntryRule[i])];
    uint32_t set = static_cast<uint32_t>(prog->Sets.size());
    if (travel && r.Write == r.Read) {
      const auto [it, added] = travelSets.try_emplace({r.Cur, r.Move}, set);
      set = it->second;
      if (added) prog->Sets.emplace_back();
    } else {
      prog->Sets.emplace_back();
    }
    TSweepSet& s = prog->Sets[set];
    s.Members.push_back(static_cast<uint32_t>(i));
    s.Unused = static_cast<uint32_t>(s.Members.size());
    prog->Cold[i].Set = set;
    const uint32_t id = r.Read / kEntrySize;
    if (s.Count < 4) {
      s.Want[s.Count] = r.Read;
      for (uint32_t k = s.Count + 1; k < 4; ++k) s.Want[k] = s.Want[0];
    } else {
      if (s.Count == 4)
        for (uint32_t w : s.Want) {
          if (w / kEntrySize >= s.In.size()) s.In.resize(w / kEntrySize + 1);
          s.In[w / kEntrySize] = 1;
        }
      if (id >= s.In.size()) s.In.resize(id + 1);
      s.In[id] = 1;
    }
    ++s.Count;
  }
  for (const TSweepSet& set : prog->Sets)
    if (set.Count > 1)
      for (uint32_t i : set.Members) prog->Entries[i].Kind = kTravel;
  return prog;
}

// Applies one step of entry e (whose rule matches) through the slow path.
void TMachine::TEngine::ApplyOne(TProgram& prog, TEntry& e, TRegs& r, bool hash) {
  const uint32_t v = *r.P;
  *r.P = e.Write;
  if (hash) r.Hash += Probe.Weights[r.P - Buffer.data()] * (uint64_t{e.Write} - uint64_t{v});
  r.P += e.Move;
  Reached(r);
  SetState(prog, r, prog.ColdOf(&e).NextState);
  Wrap(r);
}

TMachine::TEngine::TStop TMachine::TEngine::Advance(TProgram& prog, TRegs& r, int64_t maxSteps,
                                                    int64_t maxWork, bool hash, int64_t& done,
                                                    int64_t* workDone, bool stops) {
  done = 0;
  ++prog.Round;
  while (!prog.Demoted.empty() && prog.Demoted.front().Round <= prog.Round) {
    TEntry* d = prog.Demoted.front().Entry;
    std::pop_heap(prog.Demoted.begin(), prog.Demoted.end());
    prog.Demoted.pop_back();
    d->Sweep = 1;
    d->NextBase = 0;
    prog.ColdOf(d).Short = 0;
  }
  int64_t ownWork = 0;
  int64_t& work = workDone != nullptr ? *workDone : ownWork;
  work = 0;
  while (done < maxSteps && work < maxWork) {
    int64_t budget = std::min(maxSteps - done, maxWork - work);
    // Far from where the head has not been yet, a stretch of steps that cannot reach it
    // needs no watch on the head's reach; nor does any step once the head went round.
    const uintptr_t at = reinterpret_cast<uintptr_t>(r.P) + r.Shift;
    const int64_t room = static_cast<int64_t>(std::min(at - r.Low, r.High - at) / sizeof(uint32_t));
    const bool round = (r.High - r.Low) / sizeof(uint32_t) >= TapeLength - 1;
    const bool track = !round && room < kUntrackedRoom;
    if (!track && !round) budget = std::min(budget, room);
    const int64_t n = prog.StateRuns ? RunAny<true>(prog, r, budget, hash, track, Probe)
                                     : RunAny<false>(prog, r, budget, hash, track, Probe);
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
    TEntry* e = r.At != nullptr ? const_cast<TEntry*>(r.At) : prog.Find(r.State, v);
    if (e == nullptr || e->Kind == kNoRule) return TStop::Halt;
    if (stops && prog.ColdOf(e).Stop) return TStop::StopPoint;
    if (!e->Used) {
      e->Used = 1;
      const bool sweeps = e->Kind == kSweep || e->Kind == kTravel;
      if (sweeps && --prog.Sets[prog.ColdOf(e).Set].Unused == 0) {
        // The last of its set applied for the first time: the set sweeps from now on.
        for (uint32_t i : prog.Sets[prog.ColdOf(e).Set].Members) {
          prog.Entries[i].Sweep = 1;
          prog.Entries[i].NextBase = 0;
        }
      } else if (e->Kind != kStay) {
        // From now on the fast loop applies it.
        prog.MakeFast(e);
      }
    }
    const int64_t left = maxSteps - done;
    if ((e->Kind == kSweep || e->Kind == kTravel) && e->Sweep) {
      const int32_t d = e->Move;
      int64_t most = left;
      if (hash && r.State == Probe.State) {
        // The configuration may equal the probe's only where the head reaches its cell,
        // and only if the tape's hash is the probe's there (the run's first `at` cells
        // written): the sweep stops there to be compared, and passes it otherwise.
        const int64_t at = (Probe.Cell - r.P) * d;
        if (at >= 1 && at < most) {
          uint64_t there = r.Hash;
          if (e->Write != v) {
            const size_t a = static_cast<size_t>((d > 0 ? r.P : r.P - (at - 1)) - Buffer.data());
            const uint64_t* prefix = EnsurePrefix();
            there += (prefix[a + at] - prefix[a]) * (uint64_t{e->Write} - uint64_t{v});
          }
          if (there == Probe.Hash) most = at;
        }
      }
      // A run of one symbol needs no look at its set.
      const int64_t k = e->Kind == kSweep ? CountRun(r.P, d, v, most)
                                          : CountIn(r.P, d, prog.Sets[prog.ColdOf(e).Set], most);
      TCold& cold = prog.ColdOf(e);
      // Under this many cells a sweep costs about what stepping them in the fast loop does.
      constexpr int64_t kLongRun = 8;
      if (k >= kLongRun) {
        cold.Backoff = 0;
      } else if (++cold.Short >= 4) {
        // Its runs are short: the fast loop steps it for a while.
        e->Sweep = 0;
        prog.MakeFast(e);
        prog.Demoted.push_back({prog.Round + (uint64_t{1} << cold.Backoff), e});
        std::push_heap(prog.Demoted.begin(), prog.Demoted.end());
        cold.Backoff = std::min<uint16_t>(cold.Backoff + 1, 12);
      }
      const uint32_t w = e->Write;
      uint32_t* first = d > 0 ? r.P : r.P - (k - 1);
      if (w != v) {
        std::fill_n(first, k, w);
        if (hash) {
          const size_t a = static_cast<size_t>(first - Buffer.data());
          const uint64_t* prefix = EnsurePrefix();
          r.Hash += (prefix[a + k] - prefix[a]) * (uint64_t{w} - uint64_t{v});
        }
      }
      r.P += d * k;
      Reached(r);
      done += k;
      work += 8 + k / 8;
      Wrap(r);
      if (hash && ProbeMatches(r)) return TStop::Probe;
      continue;
    }
    if (e->Kind == kStay) {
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

  if (e.StopsDirty || (e.HasStops && e.StopsOn != &prog)) e.MarkStops(prog);
  TRegs r = e.RegsAt(prog, FHeadPos, stateIt->second, e.Reach);
  const bool check = FLoopCheck && !e.LoopReported;
  if (check) {
    if (!e.BrentActive) {
      e.EnsureWeights();
      // Only differences between configurations of one run count: the hash starts at 0.
      r.Hash = 0;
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
    if (e.WorkSince >= e.Every)
      e.TakeCheckpoint(prog.StateNames[r.State], e.IndexOf(r.P), e.ReachOf(r), false);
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
    // A run that starts on a stopping point it was told to pass applies that one rule first.
    const bool pass = e.PassStop && steps == 0;
    if (pass) chunk = 1;
    int64_t done = 0, work = 0;
    const TEngine::TStop stop =
        e.Advance(prog, r, chunk, std::min(kWorkPerClock, e.Every - e.WorkSince), check, done,
                  &work, e.HasStops && !pass);
    if (pass) e.PassStop = false;
    e.WorkSince += work;
    steps += done;
    e.Step += done;
    if (stop == TEngine::TStop::Halt) {
      result.End = TBurstEnd::NoRule;
      break;
    }
    if (stop == TEngine::TStop::StopPoint) {
      result.End = TBurstEnd::StopPoint;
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
  if (e.WorkSince >= e.Every)
    e.TakeCheckpoint(prog.StateNames[r.State], e.IndexOf(r.P), e.ReachOf(r), false);
  e.Highest = e.Step;
  e.LiveHash = r.Hash;
  e.Reach = e.ReachOf(r);
  result.Steps = steps;
  if (steps > 0) {
    FCurrentState = prog.StateNames[r.State];
    FHeadPos = e.IndexOf(r.P);
  }
  return result;
}

}  // namespace nastro
