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
    TakeCheckpoint(state, head, Reach, true);
    BrentActive = false;
    LoopFound.reset();
    LoopReported = false;
  }
}

void TMachine::TEngine::TakeCheckpoint(const std::string& state, int32_t head, const TReach& reach,
                                       bool keep) {
  if (!Checkpoints.empty() && Checkpoints.back().Step == Step) Checkpoints.pop_back();
  TCheckpoint& c = Checkpoints.emplace_back();
  c.Step = Step;
  c.Keep = keep;
  c.Head = head;
  c.Reach = reach;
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
    std::copy(c.Cells.begin(), c.Cells.end(), e.Begin());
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
    reach = r.Reach;
  }
  e.Reach = reach;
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

void TMachine::SetHistorySpacing(int64_t work, size_t count) {
  FEngine->FirstEvery = FEngine->Every = std::max<int64_t>(1, work);
  FEngine->MaxCheckpoints = std::max<size_t>(4, count);
}

}  // namespace nastro
