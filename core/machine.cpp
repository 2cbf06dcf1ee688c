// TMachine's public face: the tapes, the state, the rules and what a run is understood by.
#include "core/engine.h"

namespace nastro {

// Both known lists start as [""]; the engine owns the work tape, and its compiled program is built
// later, not here.
TMachine::TMachine() : FSymbols{""}, FStates{""}, FEngine(std::make_unique<TEngine>()) {}

TMachine::~TMachine() = default;

void TMachine::SetRules(std::vector<TRule> rules) {
  // The window hands over the grid before every step; an unchanged program keeps
  // its compiled table.
  if (rules == FRules) return;
  FRules = std::move(rules);
  // Dropping the compiled table forces a rebuild from the new rules, yet no reset point is made,
  // so the step history runs on.
  FEngine->Program.reset();
}

void TMachine::SetInputCell(int32_t i, std::string_view s) {
  assert(i >= 0 && i < TapeLength);
  uint32_t id = 0;
  if (!s.empty()) {
    // A new name takes the next free id, the current count of names: the first non-blank name gets
    // 1, because index 0 is the blank.
    const auto [it, added] =
        FInputIds.try_emplace(std::string(s), static_cast<uint32_t>(FInputNames.size()));
    if (added) FInputNames.emplace_back(s);
    id = it->second;
  }
  // The tape stays empty while only blanks are written; the first non-blank cell allocates
  // TapeLength blank cells.
  if (FInputTape.empty()) {
    if (id == 0) return;
    FInputTape.assign(TapeLength, 0);
  }
  FInputTape[i] = id;
}

void TMachine::ClearInputTape() {
  // Every cell blank: the names go too, so that they never pile up.
  FInputTape = {};
  // Keeps only the blank at index 0, which InputCell returns for an empty tape.
  FInputNames.resize(1);
  FInputIds.clear();
}

const std::string& TMachine::WorkCell(int32_t i) const {
  assert(i >= 0 && i < TapeLength);
  return FEngine->CellName(i);
}

std::vector<int32_t> TMachine::FilledWorkCells() const {
  std::vector<int32_t> filled;
  const uint32_t* cells = FEngine->Begin();
  for (int32_t i = 0; i < TapeLength; ++i)
    if (cells[i] != Offset(kBlankId)) filled.push_back(i);
  return filled;
}

TTapeRun TMachine::WorkContentRun() const {
  const uint32_t* cells = FEngine->Begin();
  return FindContentRun([cells](int32_t i) { return cells[i] != Offset(kBlankId); });
}

void TMachine::SetWorkCell(int32_t i, std::string_view s) {
  assert(i >= 0 && i < TapeLength);
  const uint32_t v = Offset(FEngine->SymbolId(s));
  uint32_t* cell = FEngine->Cell(i);
  // Writing the value a cell already holds makes no reset point.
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
  // Once too many symbols are interned, blanking the tape first means Compact keeps only the
  // rules' symbols.
  if (e.SymbolNames.size() > e.CompactBelow) {
    // The work tape is about to be replaced: only the rules' symbols stay in use.
    std::fill(e.Begin(), e.End(), Offset(kBlankId));
    e.Compact(FRules);
  }
  if (FInputTape.empty()) {
    std::fill(e.Begin(), e.End(), Offset(kBlankId));
  } else {
    // Each input name becomes a symbol where a cell first holds it, as cell by cell.
    std::vector<uint32_t> offsets(FInputNames.size(), UINT32_MAX);
    offsets[0] = Offset(kBlankId);
    uint32_t* cell = e.Begin();
    for (const uint32_t id : FInputTape) {
      if (offsets[id] == UINT32_MAX) offsets[id] = Offset(e.SymbolId(FInputNames[id]));
      *cell++ = offsets[id];
    }
  }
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
  // With the assertion holding, TapeIndex(h) is h itself.
  FHeadPos = TapeIndex(h);
  FEngine->RestartPending = true;
}

int32_t TMachine::FindRule() const {
  // Rules are scanned in order and the first match wins; a TName is compared with the read symbol
  // by its text.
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
  // While a restart is pending the reset point already counts as taken, so the step count reads 0.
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
  // Turning the check off also stops the running tortoise search.
  if (!on) FEngine->BrentActive = false;
}

std::optional<TLoop> TMachine::Loop() const {
  const TEngine& e = *FEngine;
  // After stepping back before ProvenAt, the loop is hidden again until the machine reaches that
  // step once more.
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
  // Reach counts cells outwards from the head; for example, Min -2 and Max 3 give {99997, 6}.
  return {TapeIndex(r.Min), static_cast<int32_t>(r.Max - r.Min + 1)};
}

std::vector<bool> TMachine::UsedRules() const {
  std::vector<bool> used(FRules.size());
  const TEngine& e = *FEngine;
  // Without a compiled program every rule reads as unused.
  if (e.RestartPending || !e.Program) return used;
  const TProgram& prog = *e.Program;
  for (size_t i = 0; i < prog.Entries.size(); ++i) {
    const TEntry& entry = prog.Entries[i];
    const int32_t rule = prog.EntryRule[i];
    // A recorded rule index is checked against the current rule count before it is marked.
    if (rule >= 0 && entry.Kind != kNoRule && entry.Used && static_cast<size_t>(rule) < used.size())
      used[rule] = true;
  }
  return used;
}

void TMachine::SetTravelSweeps(bool on) {
  if (FEngine->TravelSweeps == on) return;
  FEngine->TravelSweeps = on;
  // The sweep setting shapes the compiled table, so changing it drops that table.
  FEngine->Program.reset();
}

void TMachine::SetSweeps(bool on) {
  if (FEngine->Sweeps == on) return;
  FEngine->Sweeps = on;
  FEngine->Program.reset();
}

}  // namespace nastro
