// Checking programs against a case file: every program on every case, each case
// run as nastro-run runs one tape, the programs and cases spread over the cores.
// Plain C++ (no GTK): the runner's --check and the window's "Verifica" share it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"
#include "core/run.h"
#include "files/cases.h"
#include "files/program.h"

namespace nastro {

// How a case's run ended.
enum class TCaseOutcome {
  Halted,     // no rule applies: "fermata"
  StepLimit,  // stopped by the step limit: "limite"
  Loop,       // a proven loop: "ciclo"
  TimeLimit,  // stopped by the time limit of a case: "limite di tempo"
};

// The words every report uses for how a run ended: "fermata", "limite", "ciclo",
// "limite di tempo".
std::string_view OutcomeName(TCaseOutcome outcome);
std::string_view OutcomeName(TRunEnd end);

// Why a run ended, as nastro-run's "motivo:" line says it: "nessuna regola per lo
// stato q1 e il simbolo _", "dal passo 3 ripete un ciclo di 2 passi".
std::string HaltReasonText(const THalt& halt);
std::string LoopReasonText(int64_t mu, int64_t lambda);

struct TCaseResult {
  std::string Tape;  // the final tape as TapeCells prints it ("1 1 0 0 ", "" all blank)
  std::string State;
  int64_t Steps = 0;
  TCaseOutcome Outcome = TCaseOutcome::Halted;
  bool Passed = false;
  // Which of the program's rules the run applied, indexed like the rules.
  std::vector<bool> UsedRules{};
  THalt Halt{};                // after a halt: the state and symbol no rule is written for
  int64_t Mu = 0, Lambda = 0;  // after a proven loop
  bool operator==(const TCaseResult&) const = default;
};

// Why the case's run ended (HaltReasonText, LoopReasonText); "" after a limit.
std::string CaseReasonText(const TCaseResult& got);

// What a case's run gave, as the report and the window show it: "1 0 0 | fine" after
// a halt; for a run that did not halt its outcome first, "ciclo (1 0 | cerca)",
// "limite (1 0 | cerca)".
std::string CaseGotText(const TCaseResult& got);

// A tape as TapeCells prints it, made short enough to read on a line of a report:
// runs of four or more equal cells as "1×12000"; when that is still longer than
// `most` characters, the first and the last cells with "…" between them and the
// count, "1 0 1 … 0 1 (12.000 celle)". "_" for an all-blank tape.
std::string ShortTape(std::string_view tapeCells, size_t most);
// At most `most` characters of a UTF-8 text, ending in "…" when cut.
std::string CutText(std::string_view text, size_t most);
// 12345 as "12.345".
std::string ThousandsText(int64_t n);

// What a results table shows of one case ("Verifica" in the window and the web page): the
// mark, the line, the input, the expected and the obtained result, each cut at `most`
// characters, and the steps.
struct TCaseRow {
  bool Passed = false;
  std::string Mark, Line, Input, Expected, Got, Steps;
};
inline constexpr const char* kPassedMark = "\u2714";
inline constexpr const char* kFailedMark = "\u2718";
TCaseRow CaseRow(const TCase& c, const TCaseResult& got, size_t most);
// "Superati 5 su 8".
std::string PassedText(const std::vector<TCaseResult>& results);
// "Regole mai usate: (q0,1,q1,1,>) ..." or "Regole mai usate: nessuna".
std::string UnusedRulesText(const std::vector<TRule>& rules,
                            const std::vector<TCaseResult>& results);

// Whether a run that ended this way meets the case's expectation.
bool CasePasses(const TCase& c, const TCaseResult& got);

struct TCheckOptions {
  int64_t MaxSteps = 100'000'000;  // 0: no limit
  bool LoopCheck = true;           // a proven endless loop ends the case ("ciclo")
  unsigned Threads = 0;            // 0: one per core
  // The most a case may run, in wall time ("limite di tempo"); zero: no limit.
  std::chrono::milliseconds TimeLimit{0};
  // Counts the cases run, for a progress display on another thread.
  std::atomic<size_t>* Done = nullptr;
  // Set from another thread to give up early: a case running ends as at the step
  // limit, cases not yet run keep a default result (0 steps). The results of a
  // stopped check are for throwing away.
  const std::atomic<bool>* Stop = nullptr;
};

// One case, run on `machine` exactly as nastro-run runs a program file on a tape
// file: the program applied, the case's input applied as a tape file, the first
// rule's state, the head on cell 0, then RunMachine with the step limit and the
// loop check.
TCaseResult RunCase(TMachine& machine, const std::vector<TRule>& rules, const TCase& c,
                    const TCheckOptions& options);

// Runs cases one after the other on one machine, resetting only what the previous
// case changed: what a case costs beyond its own steps stays small.
class TCaseRunner {
 public:
  explicit TCaseRunner(TMachine& machine) : FMachine(machine) {}
  // `stop`: ends the case early as at the step limit (options.Stop when null).
  TCaseResult Run(const std::vector<TRule>& rules, const TCase& c, const TCheckOptions& options,
                  const std::atomic<bool>* stop = nullptr);

 private:
  // The case's input on a blank tape, head on cell 0, the first rule's state.
  void Place(const TCase& c, const std::vector<TRule>& rules);
  // A run of `steps` steps from the placed case: what it may have written.
  void Reached(const TCase& c, int64_t steps);

  TMachine& FMachine;
  const std::vector<TRule>* FRules = nullptr;  // the rules the machine holds
  bool FClean = false;                         // the work tape is known blank but for:
  int64_t FLow = 0, FHigh = -1;                // the positions the last case may have written
};

// Every case on one program, in case order.
std::vector<TCaseResult> CheckRules(const std::vector<TRule>& rules,
                                    const std::vector<TCase>& cases,
                                    const TCheckOptions& options = {});

// The indices of the rules that no case applied, in rule order: what the cases
// leave untested. `ruleCount` is the number of the program's rules.
std::vector<size_t> UnusedRules(const std::vector<TCaseResult>& cases, size_t ruleCount);

// A symbol of a case that no rule of the program reads or writes: a sign that the
// case was written with another alphabet ("111" for "1 1 1").
struct TSymbolWarning {
  int Line = 0;
  std::string Symbol;
  bool operator==(const TSymbolWarning&) const = default;
};
std::vector<TSymbolWarning> UnknownSymbols(const std::vector<TRule>& rules,
                                           const std::vector<TCase>& cases);

// Reads a program to grade: its rules, or why it cannot be graded (the file's message with its
// position, "Il programma non ha regole.", out of memory), as every grading command says it.
std::optional<std::string> ReadGradedProgram(const std::string& path, std::vector<TRule>& rules);

struct TProgramResult {
  std::string Program;                   // the file name as given
  std::optional<std::string> LoadError;  // why it could not be loaded (lines end in LF)
  std::vector<TRule> Rules;              // as read from the file
  std::vector<TCaseResult> Cases;        // one per case; empty when LoadError is set
  int Passed() const;
};

// Loads every program file and runs it on every case; results in the order given.
// A program that cannot be read, does not fit the grammar or has no rules gets a
// LoadError and counts no case passed. Throws TOutOfMemoryError naming the program
// and the case when memory runs out in a run (the other runs are given up).
std::vector<TProgramResult> CheckPrograms(const std::vector<std::string>& programs,
                                          const std::vector<TCase>& cases,
                                          const TCheckOptions& options = {});

// A case file with its expectations complete: the cases that take the reference
// program's result get it (its final tape after a halt, "ciclo" when it does not
// halt). Throws TNastroError naming the case file or the reference program.
std::vector<TCase> LoadCases(const std::string& path, const TCheckOptions& options = {});
void ApplyReference(TCaseFile& file, const TCheckOptions& options = {});

}  // namespace nastro
