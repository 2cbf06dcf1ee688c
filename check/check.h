// Checking programs against a case file: every program on every case, each case
// run as nastro-run runs one tape, the programs and cases spread over the cores.
// Plain C++ (no GTK): the runner's --check and the window's "Verifica" share it.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"
#include "files/cases.h"

namespace nastro {

// How a case's run ended.
enum class TCaseOutcome {
  Halted,     // no rule applies: "fermata"
  StepLimit,  // stopped by the step limit: "limite"
  Loop,       // a proven loop: "ciclo"
};

// "fermata", "limite", "ciclo".
std::string_view OutcomeName(TCaseOutcome outcome);

struct TCaseResult {
  std::string Tape;  // the final tape as TapeCells prints it ("1 1 0 0 ", "" all blank)
  std::string State;
  int64_t Steps = 0;
  TCaseOutcome Outcome = TCaseOutcome::Halted;
  bool Passed = false;
  // Which of the program's rules the run applied, indexed like the rules.
  std::vector<bool> UsedRules{};
  bool operator==(const TCaseResult&) const = default;
};

// What a case's run gave, as the report and the window show it: "1 0 0 | fine" after
// a halt; for a run that did not halt its outcome first, "ciclo (1 0 | cerca)",
// "limite (1 0 | cerca)".
std::string CaseGotText(const TCaseResult& got);

// Whether a run that ended this way meets the case's expectation.
bool CasePasses(const TCase& c, const TCaseResult& got);

struct TCheckOptions {
  int64_t MaxSteps = 100'000'000;  // 0: no limit
  bool LoopCheck = true;           // a proven endless loop ends the case ("ciclo")
  unsigned Threads = 0;            // 0: one per core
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

// Every case on one program, in case order.
std::vector<TCaseResult> CheckRules(const std::vector<TRule>& rules,
                                    const std::vector<TCase>& cases,
                                    const TCheckOptions& options = {});

// The indices of the rules that no case applied, in rule order: what the cases
// leave untested. `ruleCount` is the number of the program's rules.
std::vector<size_t> UnusedRules(const std::vector<TCaseResult>& cases, size_t ruleCount);

// A rule as a program file writes it: "(q1,0,q2,_,>)", "_" for the blank.
std::string RuleText(const TRule& rule);

struct TProgramResult {
  std::string Program;                   // the file name as given
  std::optional<std::string> LoadError;  // why it could not be loaded (lines end in LF)
  std::vector<TRule> Rules;              // as read from the file
  std::vector<TCaseResult> Cases;        // one per case; empty when LoadError is set
  int Passed() const;
};

// Loads every program file and runs it on every case; results in the order given.
// A program that cannot be read or does not fit the grammar gets a LoadError and
// counts no case passed.
std::vector<TProgramResult> CheckPrograms(const std::vector<std::string>& programs,
                                          const std::vector<TCase>& cases,
                                          const TCheckOptions& options = {});

}  // namespace nastro
