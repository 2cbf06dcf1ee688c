// The history: checkpoints of the tape, thinned as they grow, and the replay from them.
#include "core/engine.h"

namespace nastro {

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
    Reach = TReach{0, head, head};
    TakeCheckpoint(state, head, Reach, true);
    return;
  }
  if (Step < Highest) {
    // Going on from an earlier step: the steps that followed are dropped.
    while (Checkpoints.back().Step > Step) {
      if (Spare.size() < 8 && !Checkpoints.back().Cells.empty())
        Spare.push_back(std::move(Checkpoints.back().Cells));
      CheckpointBytes -= Checkpoints.back().Bytes();
      Checkpoints.pop_back();
    }
    ShadowValid = false;
    Highest = Step;
    if (LoopFound && LoopFound->ProvenAt > Step) {
      LoopFound.reset();
      LoopReported = false;
    }
    BrentActive = false;
  }
  if (Checkpoints.back().Program != Program) {
    // The rules changed: what follows is replayed under the new ones.
    TakeCheckpoint(state, head, Reach, true);
    BrentActive = false;
    LoopFound.reset();
    LoopReported = false;
  }
}

namespace {

// The cells the head has reached since the reset point, as up to two runs of indices
// [first, end): the only ones that can differ from any checkpoint since then.
struct TSpan {
  int32_t First, End;
};
std::vector<TSpan> ReachedSpans(const TReach& reach) {
  if (reach.WentRound()) return {{0, TapeLength}};
  const int32_t first = TapeIndex(reach.Min);
  const int64_t count = reach.Max - reach.Min + 1;
  if (first + count <= TapeLength) return {{first, static_cast<int32_t>(first + count)}};
  return {{first, TapeLength}, {0, static_cast<int32_t>(first + count - TapeLength)}};
}

// How many cells of `now` differ from `before` within the spans.
size_t CountChanges(const uint32_t* now, const uint32_t* before, const std::vector<TSpan>& spans) {
  constexpr int32_t kBlock = 64;
  size_t n = 0;
  for (const TSpan& span : spans)
    for (int32_t b = span.First; b < span.End; b += kBlock) {
      const int32_t m = std::min(kBlock, span.End - b);
      if (std::memcmp(now + b, before + b, sizeof(uint32_t) * m) == 0) continue;
      for (int32_t i = b; i < b + m; ++i) n += now[i] != before[i];
    }
  return n;
}

// Cells of `now` that differ from `before` within the spans: their indices (ascending)
// and values.
void FindChanges(const uint32_t* now, const uint32_t* before, std::vector<TSpan> spans,
                 std::vector<uint32_t>& changed, std::vector<uint32_t>& values) {
  constexpr int32_t kBlock = 64;
  std::sort(spans.begin(), spans.end(), [](TSpan a, TSpan b) { return a.First < b.First; });
  for (const TSpan& span : spans)
    for (int32_t b = span.First; b < span.End; b += kBlock) {
      const int32_t n = std::min(kBlock, span.End - b);
      if (std::memcmp(now + b, before + b, sizeof(uint32_t) * n) == 0) continue;
      for (int32_t i = b; i < b + n; ++i)
        if (now[i] != before[i]) {
          changed.push_back(static_cast<uint32_t>(i));
          values.push_back(now[i]);
        }
    }
}

}  // namespace

void TMachine::TEngine::TakeCheckpoint(const std::string& state, int32_t head, const TReach& reach,
                                       bool keep) {
  WorkSince = 0;
  if (!Checkpoints.empty() && Checkpoints.back().Step == Step) {
    // The same step (the rules changed there): the same tape.
    TCheckpoint& c = Checkpoints.back();
    c.Keep = c.Keep || keep;
    c.Head = head;
    c.Reach = reach;
    c.State = state;
    c.Program = Program;
    return;
  }
  TCheckpoint& c = Checkpoints.emplace_back();
  c.Step = Step;
  c.Keep = keep;
  c.Head = head;
  c.Reach = reach;
  c.State = state;
  c.Program = Program;
  const uint32_t* tape = Cell(0);
  bool key = !ShadowValid || SinceKey + 1 >= kKeyEvery;
  if (!key && ShadowAtKey) {
    // The checkpoint before is a key one and holds the shadow's cells.
    Shadow = Checkpoints[Checkpoints.size() - 2].Cells;
    ShadowAtKey = false;
  }
  if (!key) {
    // Counted first, so that the lists are made once at their size rather than grown
    // and shrunk through fresh pages. Changes over much of the tape cost more than the
    // tape itself.
    // Cells the head has not reached since the reset point are as they were there, and
    // so as at the checkpoint before: only the reached ones are compared.
    const std::vector<TSpan> spans = ReachedSpans(reach);
    const size_t changes = CountChanges(tape, Shadow.data(), spans);
    key = changes > TapeLength / 4;
    if (!key) {
      c.Changed.reserve(changes);
      c.Values.reserve(changes);
      FindChanges(tape, Shadow.data(), spans, c.Changed, c.Values);
    }
  }
  if (key) {
    c.Changed = {};
    c.Values = {};
    if (!Spare.empty()) {
      c.Cells = std::move(Spare.back());
      Spare.pop_back();
    }
    c.Cells.assign(tape, tape + TapeLength);
    // Copied only when a checkpoint follows: a short run never needs it.
    ShadowAtKey = true;
    SinceKey = 0;
  } else {
    c.Changed.shrink_to_fit();
    c.Values.shrink_to_fit();
    for (size_t i = 0; i < c.Changed.size(); ++i) Shadow[c.Changed[i]] = c.Values[i];
    ++SinceKey;
  }
  ShadowValid = true;
  CheckpointBytes += c.Bytes();
  if (Checkpoints.size() > MaxCheckpoints || CheckpointBytes > MaxCheckpointBytes) Thin();
}

void TMachine::TEngine::Thin() {
  Every *= 2;
  std::vector<TCheckpoint> kept;
  kept.reserve(Checkpoints.size());
  bool drop = false;
  for (size_t i = 0; i < Checkpoints.size(); ++i) {
    TCheckpoint& k = Checkpoints[i];
    if (k.Keep || i + 1 == Checkpoints.size() || !drop) {
      kept.push_back(std::move(k));
      drop = true;
      continue;
    }
    drop = false;
    // k goes: the next checkpoint then holds what changed since the one before k.
    TCheckpoint& next = Checkpoints[i + 1];
    if (!next.Cells.empty()) {
      if (!k.Cells.empty() && Spare.size() < 8) Spare.push_back(std::move(k.Cells));
      continue;
    }
    if (!k.Cells.empty()) {
      for (size_t j = 0; j < next.Changed.size(); ++j) k.Cells[next.Changed[j]] = next.Values[j];
      next.Cells = std::move(k.Cells);
      next.Changed = {};
      next.Values = {};
      continue;
    }
    std::vector<uint32_t> changed, values;
    changed.reserve(k.Changed.size() + next.Changed.size());
    values.reserve(changed.capacity());
    size_t a = 0, b = 0;
    while (a < k.Changed.size() || b < next.Changed.size()) {
      if (b == next.Changed.size() || (a < k.Changed.size() && k.Changed[a] < next.Changed[b])) {
        changed.push_back(k.Changed[a]);
        values.push_back(k.Values[a++]);
      } else {
        if (a < k.Changed.size() && k.Changed[a] == next.Changed[b]) ++a;
        changed.push_back(next.Changed[b]);
        values.push_back(next.Values[b++]);
      }
    }
    changed.shrink_to_fit();
    values.shrink_to_fit();
    next.Changed = std::move(changed);
    next.Values = std::move(values);
  }
  Checkpoints = std::move(kept);
  CheckpointBytes = 0;
  for (const TCheckpoint& c : Checkpoints) CheckpointBytes += c.Bytes();
  SinceKey = 0;
  for (auto it = Checkpoints.rbegin(); it != Checkpoints.rend() && it->Cells.empty(); ++it)
    ++SinceKey;
}

void TMachine::TEngine::RestoreTape(const TCheckpoint& c, uint32_t* cells) const {
  // The key checkpoint at or before c, then every list of changes up to c.
  size_t i = static_cast<size_t>(&c - Checkpoints.data());
  size_t k = i;
  while (Checkpoints[k].Cells.empty()) {
    assert(k > 0);
    --k;
  }
  std::copy(Checkpoints[k].Cells.begin(), Checkpoints[k].Cells.end(), cells);
  for (size_t j = k + 1; j <= i; ++j) {
    const TCheckpoint& d = Checkpoints[j];
    for (size_t n = 0; n < d.Changed.size(); ++n) cells[d.Changed[n]] = d.Values[n];
  }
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
  RestoreTape(c, buffer.data() + kPad);
  head = c.Head;
  stateName = c.State;
  if (step == c.Step) return;
  const auto it = program->StateIds.find(c.State);
  assert(it != program->StateIds.end());
  // Run forward on the given buffer: swap it in, so the engine's cell helpers apply.
  Buffer.swap(buffer);
  TRegs r = RegsAt(*program, head, it->second, c.Reach);
  int64_t done = 0;
  Advance(*program, r, step - c.Step, INT64_MAX, false, done);
  assert(done == step - c.Step);
  head = IndexOf(r.P);
  stateName = program->StateNames[r.State];
  Buffer.swap(buffer);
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
  TReach reach = e.Reach;
  if (!(e.Step < step && c.Step <= e.Step)) {
    // Not on the way forward from here: start from the checkpoint.
    e.RestoreTape(c, e.Begin());
    from = c.Step;
    state = c.State;
    head = c.Head;
    reach = c.Reach;
  }
  if (step > from) {
    const auto it = program->StateIds.find(state);
    assert(it != program->StateIds.end());
    TRegs r = e.RegsAt(*program, head, it->second, reach);
    int64_t done = 0;
    e.Advance(*program, r, step - from, INT64_MAX, false, done);
    assert(done == step - from);
    state = program->StateNames[r.State];
    head = e.IndexOf(r.P);
    reach = e.ReachOf(r);
  }
  e.Reach = reach;
  FCurrentState = std::move(state);
  FHeadPos = head;
  e.Step = step;
  e.BrentActive = false;
  return true;
}

size_t TMachine::HistoryBytes() const {
  return (FEngine->Tortoise.capacity() + FEngine->Shadow.capacity()) * sizeof(uint32_t) +
         FEngine->CheckpointBytes;
}

void TMachine::SetHistorySpacing(int64_t work, size_t count) {
  FEngine->FirstEvery = FEngine->Every = std::max<int64_t>(1, work);
  FEngine->MaxCheckpoints = std::max<size_t>(4, count);
}

}  // namespace nastro
