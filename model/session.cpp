#include "model/session.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "check/check.h"
#include "core/text.h"
#include "core/trace.h"
#include "files/program.h"
#include "ui/logic/cell_text.h"
#include "ui/logic/program_and_tape.h"
#include "ui/logic/run_texts.h"

namespace nastro {

using ui::TLabelTone;
using ui::TRunEvent;

namespace {
constexpr int32_t kFirstRows = 10;
// Rows kept empty below a loaded program.
constexpr int32_t kRowsBelowProgram = 10;
bool IsStateColumn(int column) {
  return column == 0 || column == 2;
}
bool IsSymbolColumn(int column) {
  return column == 1 || column == 3;
}
// A cell's name without blanks at its ends: the cell's own, shared, when it has none.
TName Trimmed(const TName& cell) {
  const std::string& text = cell;
  const bool blankEnd = !text.empty() && (static_cast<unsigned char>(text.front()) <= 32 ||
                                          static_cast<unsigned char>(text.back()) <= 32);
  return blankEnd ? TName(TrimBlanks(text)) : cell;
}
}  // namespace

TSession::TSession() : FRows(kFirstRows) {
  // Every kind of run stops at a proven endless loop.
  FMachine.SetLoopCheck(true);
  InputToStrip();
}

std::string TSession::StepsText() const {
  return ui::StepsCaption(FMachine.Steps());
}

std::string TSession::ReasonText() const {
  const TLabelTone tone = FRun.Label();
  if (FAtStop && tone == TLabelTone::Normal && MarkedRow() >= 0)
    return ui::StopPointText(MarkedRow() + 1);
  return ui::WithTapeRound(
      ui::ReasonText(tone, tone == TLabelTone::Halted ? FMachine.HaltReason() : std::nullopt,
                     tone == TLabelTone::Looping ? KnownLoop() : std::nullopt),
      FMachine.HeadWentRound());
}

std::optional<TLoop> TSession::KnownLoop() const {
  if (std::optional<TLoop> loop = FMachine.Loop()) return loop;
  if (FAnnounced && FMachine.Steps() >= FAnnounced->ProvenAt) return FAnnounced;
  return std::nullopt;
}

TTrace TSession::Trace() {
  return TraceHistory(FMachine);
}

int32_t TSession::MarkedRow() const {
  const int32_t rule = FMachine.FindRule();
  return rule >= 0 && rule < static_cast<int32_t>(FRuleRows.size()) ? FRuleRows[rule] : -1;
}

const std::vector<TRule>& TSession::ProgramRules() {
  ReadRulesIfTyped();
  return Rules();
}

const std::string& TSession::DiagramInitialState() const {
  // Without rules nothing is drawn, not even the initial state "Pulisci" keeps for the next
  // reset while its box is empty.
  static const std::string kNone;
  return Rules().empty() ? kNone : FInitialState;
}

// --- Editing ----------------------------------------------------------------------------

void TSession::TypeProgramText(int32_t row, int column, std::string text) {
  if (row < 0 || row >= ProgramRows() || column < 0 || column >= kProgramColumns) return;
  FRows[row][column] = std::move(text);
  FTyped = true;
}

void TSession::TypeStripText(int32_t cell, std::string text) {
  if (cell < 0 || cell >= StripCells()) return;
  FStrip[cell] = std::move(text);
}

TChange TSession::EditProgramCell(int32_t row, int column) {
  if (row < 0 || row >= ProgramRows() || column < 0 || column >= kProgramColumns) return {};
  TChange c;
  TName& text = FRows[row][column];
  if (IsStateColumn(column)) {
    text = NormalizeCellText(text);
    FMachine.AddState(text);
    c |= CollectStates();
  } else if (IsSymbolColumn(column)) {
    text = ui::CleanTypedSymbol(text);
    FMachine.AddSymbol(text);
    c |= CollectSymbols();
  }
  ReadRules();
  // The rules, the mark and the diagram follow the program as it now stands.
  c.Program = true;
  return c;
}

TChange TSession::EditStripCell(int32_t cell) {
  if (cell < 0 || cell >= StripCells()) return {};
  TChange c;
  std::string t = ui::CleanTypedSymbol(FStrip[cell]);
  c.Input = t != FStrip[cell];
  FStrip[cell] = std::move(t);
  FMachine.AddSymbol(FStrip[cell]);
  c |= CollectSymbols();
  return c;
}

TChange TSession::EnsureProgramRows(int32_t count) {
  if (ProgramRows() >= count) return {};
  FRows.resize(count);
  return {.Program = true};
}

TChange TSession::EnsureStripCells(int32_t count) {
  // Cell i stands for tape index i, so the strip stops where the tape does.
  count = std::min(count, TapeLength);
  if (StripCells() >= count) return {};
  FStrip.resize(count);
  return {.Input = true};
}

TChange TSession::InsertRow(int32_t& row) {
  if (row < 0 || row >= ProgramRows()) return {};
  FRows.insert(FRows.begin() + row, TProgramRow{});
  StopRowsFit();
  FStopRows.insert(FStopRows.begin() + row, false);
  FStopRows.pop_back();
  ReadRules();  // the mark goes with the rows
  return {.Program = true};
}

TChange TSession::AppendRow(int32_t& row) {
  FRows.emplace_back();
  row = ProgramRows() - 1;
  return {.Program = true};
}

TChange TSession::MoveRowUp(int32_t& row) {
  if (row <= 0 || row >= ProgramRows()) {
    row = std::clamp(row, 0, ProgramRows() - 1);
    return {};
  }
  std::swap(FRows[row - 1], FRows[row]);
  StopRowsFit();
  FStopRows.swap(FStopRows[row - 1], FStopRows[row]);
  --row;
  ReadRules();
  return {.Program = true};
}

TChange TSession::MoveRowDown(int32_t& row) {
  if (row < 0 || row >= ProgramRows() - 1) {
    row = std::clamp(row, 0, ProgramRows() - 1);
    return {};
  }
  std::swap(FRows[row + 1], FRows[row]);
  StopRowsFit();
  FStopRows.swap(FStopRows[row + 1], FStopRows[row]);
  ++row;
  ReadRules();
  return {.Program = true};
}

TChange TSession::DeleteRow(int32_t& row) {
  if (row < 0 || row >= ProgramRows()) return {};
  // The grid keeps its number of rows: an empty one comes in at the bottom.
  FRows.erase(FRows.begin() + row);
  FRows.emplace_back();
  StopRowsFit();
  FStopRows.erase(FStopRows.begin() + row);
  FStopRows.push_back(false);
  ReadRules();
  return {.Program = true};
}

TChange TSession::InsertStripCell(int32_t cell) {
  const int32_t n = StripCells();
  if (cell < 0 || cell >= n) return {};
  EnsureStripCells(n + 1);
  const int32_t last = StripCells() - 1;
  // A full strip cannot grow: shifting would push the last symbol off its end.
  if (last == n - 1 && !FStrip[last].empty()) return {};
  for (int32_t i = last; i > cell; --i) FStrip[i] = std::move(FStrip[i - 1]);
  FStrip[cell].clear();
  return {.Input = true};
}

TChange TSession::DeleteStripCell(int32_t cell) {
  const int32_t n = StripCells();
  if (cell < 0 || cell >= n) return {};
  for (int32_t i = cell; i < n - 1; ++i) FStrip[i] = std::move(FStrip[i + 1]);
  FStrip[n - 1].clear();
  return {.Input = true};
}

TChange TSession::SetInitialState(const std::string& typed) {
  // Cleaned as a state cell is, so that "q 1" here and in the grid is one state.
  std::string state = NormalizeCellText(typed);
  TChange c;
  c.Configuration = state != FInitialStateText;  // the box shows the cleaned text
  FInitialStateText = state;
  const bool same = state == FInitialState && state == FMachine.CurrentState();
  FInitialState = std::move(state);
  if (same) return c |= Drive(TRunEvent::StateSet);
  FMachine.SetCurrentState(FInitialState);
  return c |= NewRun();
}

// --- Running ----------------------------------------------------------------------------

TChange TSession::Drive(TRunEvent event, int speed, TLabelTone at) {
  FRun.Handle(event, speed, at);
  // The run state is the one home of fast mode; the machine reads it at its next burst.
  FMachine.FFastMode = FRun.FastMode();
  return {.Run = true};
}

TChange TSession::NewRun() {
  FMachine.RestartHistory();
  FAtStop = false;
  FAnnounced.reset();
  FWatch.Restart();
  FWatch.Observe(FMachine);
  TChange c = Drive(TRunEvent::StateSet);
  FGoToText.clear();
  c.Configuration = c.GoTo = true;
  return c;
}

TChange TSession::ToggleStopPoint(int32_t row) {
  if (row < 0 || row >= ProgramRows()) return {};
  StopRowsFit();
  FStopRows[row] = !FStopRows[row];
  ReadRules();
  return {.Program = true};
}

bool TSession::StopPoint(int32_t row) const {
  return row >= 0 && static_cast<size_t>(row) < FStopRows.size() && FStopRows[row];
}

void TSession::StopRowsFit() {
  FStopRows.resize(FRows.size(), false);
}

TChange TSession::Step() {
  // "Passo" applies the rule that applies next, a stopping point too.
  FMachine.PassStopPoint();
  FAtStop = false;
  TChange c = Drive(TRunEvent::Step);
  c |= Tick(std::chrono::steady_clock::duration::zero());
  return c |= Drive(TRunEvent::StepDone);
}

TChange TSession::Start(int speed) {
  // A proven loop never ends: running on would only run unseen for ever.
  if (KnownLoop()) {
    TChange c = Drive(TRunEvent::Loop);
    c.Configuration = true;
    return c;
  }
  // A run started where a stopping point stopped the last one goes on past it.
  FMachine.PassStopPoint();
  FAtStop = false;
  return Drive(TRunEvent::Start, speed);
}

TChange TSession::Stop() {
  TChange c = Drive(TRunEvent::Stop);
  c.Configuration = true;
  return c;
}

TChange TSession::Reset() {
  // Any run ends first (a fast burst at its next slice), then the machine is reset.
  TChange c = Drive(TRunEvent::Reset);
  FMachine.SetCurrentState(FInitialState);
  FInitialStateText = FInitialState;
  StripToInput();
  FMachine.ResetTape();
  ReadRules();
  return c |= NewRun();
}

TChange TSession::Tick(std::chrono::steady_clock::duration slice,
                       const std::function<bool(const TChange&)>& between) {
  // The rules as the grid holds them now: a row typed into counts from this step.
  ReadRules();
  TChange c = Drive(TRunEvent::Tick);
  c.Configuration = true;
  bool applied = false;
  for (;;) {
    // Without fast mode the engine applies at most one rule; in fast mode it runs until the
    // slice is over. Everything it reads is read afresh on each call, so commands handled
    // between two calls (a new program, a cell typed) count from the next one.
    FMachine.FFastMode = FRun.FastMode();
    const TBurstResult r = FMachine.RunBurst(slice);
    if (r.Steps > 0) applied = true;
    if (r.End == TBurstEnd::StopPoint) {
      c |= Drive(TRunEvent::Stop);
      FAtStop = true;
      break;
    }
    if (!FRun.FastMode() && r.Steps > 0) {
      // One step, by hand or at a timed speed: a repeated configuration is announced at the
      // very step it repeats.
      // Once announced, the loop's later repeats are the same loop: reported once.
      const std::optional<TLoop> loop = FWatch.Observe(FMachine);
      if (loop && !FAnnounced) {
        FAnnounced = loop;
        c |= Drive(TRunEvent::Loop);
        break;
      }
      // The engine's own proof of the loop already announced stops nothing again.
      if (r.End == TBurstEnd::Loop && FAnnounced && FMachine.Loop() &&
          FMachine.Loop()->Mu == FAnnounced->Mu && FMachine.Loop()->Lambda == FAnnounced->Lambda)
        break;
    }
    if (r.End == TBurstEnd::NoRule) {
      // A burst that ran into the end leaves the halt to the next tick.
      if (!applied) c |= Drive(TRunEvent::Halt);
      break;
    }
    if (r.End == TBurstEnd::Loop) {
      c |= Drive(TRunEvent::Loop);
      break;
    }
    if (r.End == TBurstEnd::FastModeOff || !between) break;
    // "Ferma", "Reset", "Indietro", ... handled in there end the burst here.
    if (!between(TChange{.Steps = true}) || !FRun.BurstGoesOn()) break;
    ReadRulesIfTyped();
  }
  return c;
}

TChange TSession::ShowArrival(bool justProvedLoop) {
  FAtStop = false;
  // Going back forgets, for the watch, the steps that may now be made otherwise; before the
  // announced loop's step the loop is not known there yet.
  FWatch.Observe(FMachine);
  if (FAnnounced && FMachine.Steps() < FAnnounced->ProvenAt) FAnnounced.reset();
  TChange c = Drive(TRunEvent::Travel, 0, ui::ToneAt(justProvedLoop));
  c.Configuration = true;
  return c;
}

TChange TSession::Back() {
  ReadRulesIfTyped();
  if (!FMachine.StepBack()) return {};
  const std::optional<TLoop> loop = KnownLoop();
  return ShowArrival(loop && loop->ProvenAt == FMachine.Steps());
}

TChange TSession::GoToStep(const std::string& typed) {
  const std::optional<int64_t> step = ui::ParseStepNumber(typed);
  if (!step) return {};
  ReadRulesIfTyped();
  TChange c{.GoTo = true};
  // A step beyond the last one reached goes to the last one.
  const int64_t target = std::min(*step, FMachine.HighestStep());
  if (target != FMachine.Steps() && FMachine.GoToStep(target)) {
    const std::optional<TLoop> loop = KnownLoop();
    c |= ShowArrival(loop && loop->ProvenAt == FMachine.Steps());
  }
  FGoToText = ui::GroupThousands(FMachine.Steps());
  return c;
}

// --- Whole program and tape ---------------------------------------------------------------

TChange TSession::WriteTape() {
  StripToInput();
  FMachine.ResetTape();
  ReadRulesIfTyped();
  return NewRun();
}

std::optional<TChange> TSession::LoadProgram(const std::string& path) {
  // Read and parse first: a file that is refused, or cannot be read, changes nothing.
  std::optional<std::vector<TRule>> rules = ReadProgramFile(path);
  if (!rules) return std::nullopt;
  // The machine first: when memory runs out it is put back, and nothing else has changed.
  ApplyProgram(FMachine, std::move(*rules));
  ++FRulesVersion;
  const std::vector<TRule>& loaded = FMachine.Rules();
  const auto n = static_cast<int32_t>(loaded.size());
  FRows.resize(std::max(ProgramRows(), n + kRowsBelowProgram));
  // Stopping points live with the open program: a program file cannot hold them.
  FStopRows.assign(FRows.size(), false);
  for (int32_t i = 0; i < ProgramRows(); ++i) {
    if (i < n) {
      const TRule& r = loaded[i];
      FRows[i] = {r.CurState, r.ReadSym, r.NextState, r.WriteSym, r.Move};
    } else {
      FRows[i] = {};
    }
  }
  // The strip keeps its texts: they are the tape the user typed, which a program load must
  // not lose (the next "Reset" reads the strip onto the tape).
  FInitialStateText.clear();
  if (const std::string* first = ui::FirstStateAfterLoad(loaded)) {
    FInitialState = *first;
    FInitialStateText = *first;
    FMachine.SetCurrentState(*first);
  }
  TChange c{.Program = true};
  c |= CollectSymbols();
  c |= CollectStates();
  ReadRules();
  return c |= NewRun();
}

void TSession::SaveProgram(const std::string& path) {
  ReadRules();
  // Refuses, with nothing written, a program that could not be loaded back.
  nastro::SaveProgram(FMachine.Rules(), path);
}

std::optional<TChange> TSession::LoadTape(const std::string& path) {
  const std::optional<TTapeContent> content = ReadTapeFile(path);
  if (!content) return std::nullopt;
  // The machine first: when memory runs out it is put back and the strip is kept.
  ApplyTape(FMachine, *content);
  for (std::string& cell : FStrip) cell.clear();
  InputToStrip();
  TChange c{.Input = true};
  c |= CollectSymbols();
  FMachine.ResetTape();
  ReadRulesIfTyped();
  return c |= NewRun();
}

std::optional<TChange> TSession::SaveTape(const std::string& path) {
  StripToInput();
  SaveInput(FMachine, path);
  return LoadTape(path);
}

TChange TSession::Clear() {
  // The symbols the grid still shows are collected again; the state texts go first.
  FMachine.ClearSymbols();
  for (std::string& cell : FStrip) cell.clear();
  CollectSymbols();
  FMachine.ClearStates();
  FInitialStateText.clear();
  for (TProgramRow& row : FRows) row[0] = row[2] = {};
  CollectStates();
  for (TProgramRow& row : FRows) row = {};
  FStopRows.assign(FRows.size(), false);
  ReadRules();
  FMachine.ClearInputTape();
  InputToStrip();
  FMachine.ResetTape();
  // The initial state stays: the next reset brings it back.
  FMachine.SetCurrentState("");
  TChange c{.Program = true, .Input = true, .Lists = true};
  return c |= NewRun();
}

TSession::TCheck TSession::ReadCheck(const std::string& casesPath) {
  // The expectations complete: cases that take a reference program's result get it now.
  std::vector<TCase> cases = LoadCases(casesPath);
  return {std::move(cases), ProgramRules()};
}

TChange TSession::PutOnTape(const TTapeContent& input, const std::string& startState) {
  for (const std::string& symbol : input.Symbols) FMachine.AddSymbol(symbol);
  TChange c = CollectSymbols();
  const auto length = static_cast<int32_t>(std::min<size_t>(input.Cells.size(), TapeLength));
  c |= EnsureStripCells(length);
  for (int32_t i = 0; i < StripCells(); ++i) FStrip[i] = i < length ? input.Cells[i] : "";
  c.Input = true;
  FMachine.ClearInputTape();
  // Every case starts from the first rule's state, as after loading the program: the steps
  // that follow retrace the case even when the initial-state box said otherwise.
  FInitialState = startState;
  return c |= Reset();
}

// --- Inside ---------------------------------------------------------------------------------

void TSession::ReadRules() {
  std::vector<TRule> rules;
  FRuleRows.clear();
  for (int32_t r = 0; r < ProgramRows(); ++r) {
    const TProgramRow& row = FRows[r];
    if (!ui::RowHoldsRule(row[0], row[2], row[4])) continue;
    rules.push_back(
        {Trimmed(row[0]), Trimmed(row[1]), Trimmed(row[2]), Trimmed(row[3]), Trimmed(row[4])});
    FRuleRows.push_back(r);
  }
  if (rules != FMachine.Rules()) {
    ++FRulesVersion;
    // A repeat proves a loop only under one set of rules.
    FWatch.Restart();
    FAnnounced.reset();
  }
  FMachine.SetRules(std::move(rules));
  FWatch.Observe(FMachine);
  StopRowsFit();
  std::vector<bool> stops(FRuleRows.size());
  for (size_t j = 0; j < FRuleRows.size(); ++j) stops[j] = FStopRows[FRuleRows[j]];
  FMachine.SetStopRules(std::move(stops));
  FTyped = false;
  // An edit can make a rule apply where the machine halted, or undo the proof of a loop: the
  // label then no longer has anything to explain.
  const TLabelTone tone = FRun.Label();
  if ((tone == TLabelTone::Halted && FMachine.FindRule() >= 0) ||
      (tone == TLabelTone::Looping && !FMachine.Loop()))
    FRun.Handle(TRunEvent::StateSet);
}

void TSession::ReadRulesIfTyped() {
  if (FTyped) ReadRules();
}

void TSession::StripToInput() {
  for (int32_t i = 0; i < StripCells(); ++i) FMachine.SetInputCell(i, FStrip[i]);
}

void TSession::InputToStrip() {
  const ui::TStripRange range =
      ui::StripRange(FindContentRun([this](int32_t i) { return !FMachine.InputCell(i).empty(); }));
  EnsureStripCells(range.Cells);
  for (int64_t c = range.First; c < range.End; ++c) {
    const int32_t k = TapeIndex(c);
    FStrip[k] = FMachine.InputCell(k);
  }
}

// Collecting gathers every text first and adds them in one go: the strip may hold 99,999
// cells, and one insertion per text would cost far more than one merge.
TChange TSession::CollectSymbols() {
  std::vector<std::string_view> names;
  names.reserve(2 * FRows.size() + FStrip.size());
  for (const TProgramRow& row : FRows) {
    names.push_back(row[1]);
    names.push_back(row[3]);
  }
  for (const std::string& cell : FStrip) names.push_back(cell);
  FMachine.AddSymbols(names);
  return {.Lists = true};
}

TChange TSession::CollectStates() {
  std::vector<std::string_view> names;
  names.reserve(2 * FRows.size() + 1);
  for (const TProgramRow& row : FRows) {
    names.push_back(row[0]);
    names.push_back(row[2]);
  }
  names.push_back(FInitialStateText);
  FMachine.AddStates(names);
  return {.Lists = true};
}

}  // namespace nastro
