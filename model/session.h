// What the main window shows and does, without a widget: one session owns the machine, the
// program rows (the one copy of what the grid holds; the machine's rules and the diagram's
// graph are derived from them), the input strip, the initial state, the run state and the known
// lists. Every user command is one call; each answers what changed, and the window redraws
// from the session along one path (TfrmMain::Refresh). Plain C++, tested without a display.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/repeat_watch.h"
#include "core/trace.h"
#include "files/cases.h"
#include "files/tape.h"
#include "ui/logic/run_state.h"

namespace nastro {

// What a command changed, by the views that must be redrawn.
struct TChange {
  bool Program = false;  // the grid's texts or rows (and so the diagram's graph)
  bool Input = false;    // the strip's texts or cells
  // What a fast run shows between two slices: the state label, the step counter, the
  // explanation, the diagram's highlight. Configuration includes it.
  bool Steps = false;
  bool Configuration = false;  // also the tape view and the mark
  bool Run = false;            // clock, indicator, the state label's colour
  bool Lists = false;          // the known states and symbols the drop-downs offer
  bool GoTo = false;           // the text of "Vai al passo"
  TChange& operator|=(const TChange& o) {
    Program |= o.Program, Steps |= o.Steps, Input |= o.Input, Configuration |= o.Configuration,
        Run |= o.Run, Lists |= o.Lists, GoTo |= o.GoTo;
    return *this;
  }
  bool Any() const { return Program || Steps || Input || Configuration || Run || Lists || GoTo; }
  bool operator==(const TChange&) const = default;
};

// One grid row: current state, symbol read, next state, symbol written, movement.
inline constexpr int kProgramColumns = 5;
using TProgramRow = std::array<TName, kProgramColumns>;

class TSession {
 public:
  // Ten empty rows, a strip of 31 empty cells, a blank machine with the loop check on.
  TSession();

  // --- What the views show ---------------------------------------------------------
  const TMachine& Machine() const { return FMachine; }
  // For tests that set up what no command makes (a head far out, a cell written directly).
  TMachine& MachineForTests() { return FMachine; }
  int32_t ProgramRows() const { return static_cast<int32_t>(FRows.size()); }
  const std::string& ProgramText(int32_t row, int column) const { return FRows[row][column]; }
  int32_t StripCells() const { return static_cast<int32_t>(FStrip.size()); }
  const std::string& StripText(int32_t cell) const { return FStrip[cell]; }
  // The rules of the rows that hold one, trimmed, in grid order, as the last command read them.
  const std::vector<TRule>& Rules() const { return FMachine.Rules(); }
  // The grid row of each of those rules, and a number that grows whenever they change.
  const std::vector<int32_t>& RuleRows() const { return FRuleRows; }
  uint64_t RulesVersion() const { return FRulesVersion; }
  // The same, with what is being typed read first (for "Verifica" and saving).
  const std::vector<TRule>& ProgramRules();
  const std::string& InitialState() const { return FInitialState; }
  // The initial-state box's text ("Pulisci" empties it and keeps the initial state).
  const std::string& InitialStateText() const { return FInitialStateText; }
  const std::vector<std::string>& Symbols() const { return FMachine.Symbols(); }
  const std::vector<std::string>& States() const { return FMachine.States(); }
  uint64_t ListsVersion() const { return FMachine.ListsVersion(); }

  const ui::TRunState& Run() const { return FRun; }
  // The state label, its colour's meaning, the step counter and the explanation beside it.
  const std::string& StateText() const { return FMachine.CurrentState(); }
  ui::TLabelTone Tone() const { return FRun.Label(); }
  std::string StepsText() const;
  std::string ReasonText() const;
  // Index in Rules() of the rule that applies next, -1 when none does; the grid row holding it.
  int32_t NextRule() const { return FMachine.FindRule(); }
  int32_t MarkedRow() const;
  // What "Vai al passo" shows: empty at the start of a run, the step reached after going to one.
  const std::string& GoToText() const { return FGoToText; }
  // The run's rows of tape for "Storia", from the kept history; the machine stays where it is.
  TTrace Trace();
  // The diagram's program: the rules, and the initial state while there are rules.
  const std::string& DiagramInitialState() const;

  // --- Editing ------------------------------------------------------------------------
  // A text as it is being typed: kept, nothing redrawn; what it means counts from the next
  // command (a cell left, a step).
  void TypeProgramText(int32_t row, int column, std::string text);
  void TypeStripText(int32_t cell, std::string text);
  // A cell left or Enter pressed in it: the text cleaned (a lone "_" in a symbol cell is the
  // blank), the known lists collected, the mark on the rule that applies.
  TChange EditProgramCell(int32_t row, int column);
  TChange EditStripCell(int32_t cell);
  // Rows and cells are only ever added; the strip stops at the tape's length.
  TChange EnsureProgramRows(int32_t count);
  TChange EnsureStripCells(int32_t count);
  // The row commands act on `row`; the row the focus goes to is returned in `row`.
  TChange InsertRow(int32_t& row);
  TChange AppendRow(int32_t& row);
  TChange MoveRowUp(int32_t& row);
  TChange MoveRowDown(int32_t& row);
  TChange DeleteRow(int32_t& row);
  // A full strip cannot grow: inserting then does nothing.
  TChange InsertStripCell(int32_t cell);
  TChange DeleteStripCell(int32_t cell);
  // The initial-state box chosen, left or Enter: the machine starts a new run in that state.
  TChange SetInitialState(const std::string& typed);

  // Stopping points: F9 marks or unmarks a row; any run stops before applying the rule of a
  // marked row ("Punto di arresto: …"); "Passo" and "Avvia" go on past it. They live with the
  // open program (a program file cannot hold them): a load and "Pulisci" clear them.
  TChange ToggleStopPoint(int32_t row);
  bool StopPoint(int32_t row) const;

  // --- Running ------------------------------------------------------------------------
  // "Passo": one step whatever the speed; a clock that runs keeps running.
  TChange Step();
  // "Avvia" at a speed from the list. Where an endless loop has been proven it refuses and
  // shows the loop again: the run would never end.
  TChange Start(int speed);
  TChange Stop();
  // "Reset": the run ends; the strip onto the tape, head on cell 0, the initial state.
  TChange Reset();
  // One tick of the clock: one step, or in fast mode slices of `slice` until the run ends or
  // `between` answers false. `between` is called between two slices with what the slice
  // changed; it processes the window's events (which may call any command) and answers whether
  // the window still wants the burst.
  TChange Tick(std::chrono::steady_clock::duration slice,
               const std::function<bool(const TChange&)>& between = {});
  // "Indietro", and "Vai al passo" with the text typed (a step beyond the last reached goes to
  // the last; anything but a number changes nothing).
  TChange Back();
  TChange GoToStep(const std::string& typed);

  // --- Whole program and tape -----------------------------------------------------------
  // "Scrivi nastro": the strip onto the tape, head on cell 0; a new run.
  TChange WriteTape();
  // A file that breaks the grammar answers nullopt and changes nothing; one that cannot be
  // read throws TNastroError, also before anything changed.
  std::optional<TChange> LoadProgram(const std::string& path);
  void SaveProgram(const std::string& path);
  std::optional<TChange> LoadTape(const std::string& path);
  // Saved, then read back at once, so that tape, lists and strip hold what the file holds.
  std::optional<TChange> SaveTape(const std::string& path);
  // "Pulisci": program, tapes, strip, state and the state lists emptied; the initial state kept
  // for the next "Reset".
  TChange Clear();
  // "Verifica": the case file read whole (it throws TNastroError naming the file and the line,
  // before anything runs) and the program to check on it, as the grid holds it.
  struct TCheck {
    std::vector<TCase> Cases;
    std::vector<TRule> Rules;
  };
  TCheck ReadCheck(const std::string& casesPath);
  // A checked case on the tape from cell 0, the machine in `startState`; a new run.
  TChange PutOnTape(const TTapeContent& input, const std::string& startState);

 private:
  // The rows that hold rules, read into the machine's rule list; which row holds rule j.
  void ReadRules();
  void ReadRulesIfTyped();
  // A configuration set from outside a run: step counter and history begin again, the label
  // is normal and explains nothing, "Vai al passo" is empty.
  TChange NewRun();
  TChange Drive(ui::TRunEvent event, int speed = 0, ui::TLabelTone at = ui::TLabelTone::Normal);
  // The strip's texts onto the input tape; the input tape shown on the strip.
  void StripToInput();
  void InputToStrip();
  TChange CollectSymbols();
  TChange CollectStates();
  // After a step, or a trip through the history: halted where no rule applies, at the loop
  // where the step proved it.
  TChange ShowArrival(bool justProvedLoop);

  TMachine FMachine;
  ui::TRunState FRun;
  std::vector<TProgramRow> FRows;
  std::vector<std::string> FStrip;
  std::vector<int32_t> FRuleRows;  // grid row of each rule
  uint64_t FRulesVersion = 1;
  bool FTyped = false;  // rows typed since the rules were last read
  std::string FInitialState, FInitialStateText;
  std::string FGoToText;
  // Stopping points by grid row, moved with the rows; a run stopped at one.
  std::vector<bool> FStopRows;
  bool FAtStop = false;
  void StopRowsFit();
  // Runs made step by step: the loop announced at the step it repeats (core/repeat_watch.h),
  // and the loop known where the machine stands (the engine's, else the announced one).
  TRepeatWatch FWatch;
  std::optional<TLoop> FAnnounced;
  std::optional<TLoop> KnownLoop() const;
};

}  // namespace nastro
