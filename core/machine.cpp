// TMachine's public face: the tapes, the state, the rules and what a run is understood by.
#include "core/engine.h"

namespace nastro {

TMachine::TMachine()
    : FSymbols{""}, FStates{""}, FInputTape(TapeLength), FEngine(std::make_unique<TEngine>()) {}

TMachine::~TMachine() = default;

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

bool TMachine::HeadWentRound() const {
  return !FEngine->RestartPending && FEngine->Reach.WentRound();
}

TTapeRun TMachine::HeadReach() const {
  if (FEngine->RestartPending) return {FHeadPos, 1};
  const TReach& r = FEngine->Reach;
  if (r.WentRound()) return {TapeIndex(r.Min), TapeLength};
  return {TapeIndex(r.Min), static_cast<int32_t>(r.Max - r.Min + 1)};
}

std::vector<bool> TMachine::UsedRules() const {
  std::vector<bool> used(FRules.size());
  const TEngine& e = *FEngine;
  if (e.RestartPending || !e.Program) return used;
  const TProgram& prog = *e.Program;
  for (size_t i = 0; i < prog.Entries.size(); ++i) {
    const TEntry& entry = prog.Entries[i];
    const int32_t rule = prog.EntryRule[i];
    if (rule >= 0 && entry.Kind != kNoRule && entry.Used && static_cast<size_t>(rule) < used.size())
      used[rule] = true;
  }
  return used;
}

void TMachine::SetTravelSweeps(bool on) {
  if (FEngine->TravelSweeps == on) return;
  FEngine->TravelSweeps = on;
  FEngine->Program.reset();
}

void TMachine::SetSweeps(bool on) {
  if (FEngine->Sweeps == on) return;
  FEngine->Sweeps = on;
  FEngine->Program.reset();
}

}  // namespace nastro
