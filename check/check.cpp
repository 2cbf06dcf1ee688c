#include "check/check.h"

#include <algorithm>
#include <thread>

#include "core/run.h"
#include "files/errors.h"
#include "files/program.h"
#include "files/tape.h"

namespace nastro {

namespace {

// The one place a case runs, from the prepared machine to its end, as nastro-run
// runs: until no rule applies, a loop is proven or the step limit. Steps made go to
// `steps`.
TCaseOutcome RunToEnd(TMachine& machine, const TCheckOptions& options, int64_t& steps) {
  TRunOptions run;
  run.MaxSteps = options.MaxSteps;
  run.LoopCheck = options.LoopCheck;
  run.Stop = options.Stop;
  const TRunResult result = RunMachine(machine, run);
  steps = result.Steps;
  switch (result.End) {
    case TRunEnd::Halt:
      return TCaseOutcome::Halted;
    case TRunEnd::Loop:
      return TCaseOutcome::Loop;
    case TRunEnd::Limit:
      break;
  }
  return TCaseOutcome::StepLimit;
}

// The work tape as TapeCells prints it. Only cells the input filled or the head
// reached can hold a symbol, so the others are taken as blank without reading them.
std::string FinalTape(const TMachine& machine, size_t inputSize, int64_t steps) {
  const int64_t low = -steps, high = std::max<int64_t>(static_cast<int64_t>(inputSize) - 1, steps);
  if (high - low + 1 >= TapeLength) return TapeCells(WorkCells(machine));
  static const std::string blank;
  return TapeCells([&](int32_t i) -> const std::string& {
    // Index i stands for position i, or i - TapeLength left of cell 0.
    const int64_t k = i > high ? int64_t{i} - TapeLength : i;
    return k >= low ? machine.WorkCell(i) : blank;
  });
}

// Runs work(worker machine, item) for items 0..count-1 on up to `threads` threads,
// each item exactly once.
template <class Work>
void SpreadOver(size_t count, unsigned threads, const TCheckOptions& options, Work&& work) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<size_t>(threads, count));
  std::atomic<size_t> next{0};
  auto worker = [&] {
    TMachine machine;
    for (size_t item; (item = next.fetch_add(1)) < count;) {
      if (options.Stop && options.Stop->load(std::memory_order_relaxed)) return;
      work(machine, item);
    }
  };
  if (threads <= 1) {
    if (count > 0) worker();
    return;
  }
  std::vector<std::jthread> pool;
  pool.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker);
}

}  // namespace

std::string_view OutcomeName(TCaseOutcome outcome) {
  switch (outcome) {
    case TCaseOutcome::Halted:
      return "fermata";
    case TCaseOutcome::StepLimit:
      return "limite";
    case TCaseOutcome::Loop:
      return "ciclo";
  }
  return "";
}

std::string CaseGotText(const TCaseResult& got) {
  const std::string where = ShowTape(got.Tape) + " | " + got.State;
  if (got.Outcome == TCaseOutcome::Halted) return where;
  return std::string(OutcomeName(got.Outcome)) + " (" + where + ")";
}

bool CasePasses(const TCase& c, const TCaseResult& got) {
  if (c.Expect == TCaseExpect::Loop) return got.Outcome != TCaseOutcome::Halted;
  if (got.Outcome != TCaseOutcome::Halted) return false;
  if (c.Expect == TCaseExpect::Tape && got.Tape != c.Tape) return false;
  return !c.State || *c.State == got.State;
}

TCaseResult RunCase(TMachine& machine, const std::vector<TRule>& rules, const TCase& c,
                    const TCheckOptions& options) {
  // As nastro-run after loading the program file and then the tape file. A run reads
  // only the rules, the work tape, the head and the state, so the case's symbols go
  // straight onto the work tape: filling and copying the input tape of 99,999 cells
  // would cost more than most cases' runs.
  ApplyProgram(machine, rules);
  machine.ClearWorkTape();
  int32_t index = 0;
  for (const std::string& symbol : c.Input) {
    machine.SetWorkCell(index, symbol);
    index = TapeRight(index);
  }
  machine.SetHeadPos(0);
  machine.SetCurrentState(rules.empty() ? "" : rules.front().CurState);
  TCaseResult result;
  result.Outcome = RunToEnd(machine, options, result.Steps);
  result.Tape = FinalTape(machine, c.Input.size(), result.Steps);
  result.State = machine.CurrentState();
  result.Passed = CasePasses(c, result);
  result.UsedRules = machine.UsedRules();
  return result;
}

std::vector<TCaseResult> CheckRules(const std::vector<TRule>& rules,
                                    const std::vector<TCase>& cases, const TCheckOptions& options) {
  std::vector<TCaseResult> results(cases.size());
  SpreadOver(cases.size(), options.Threads, options, [&](TMachine& machine, size_t i) {
    results[i] = RunCase(machine, rules, cases[i], options);
  });
  return results;
}

std::vector<size_t> UnusedRules(const std::vector<TCaseResult>& cases, size_t ruleCount) {
  std::vector<bool> used(ruleCount, false);
  for (const TCaseResult& c : cases)
    for (size_t i = 0; i < std::min(ruleCount, c.UsedRules.size()); ++i)
      if (c.UsedRules[i]) used[i] = true;
  std::vector<size_t> unused;
  for (size_t i = 0; i < ruleCount; ++i)
    if (!used[i]) unused.push_back(i);
  return unused;
}

std::string RuleText(const TRule& rule) {
  auto symbol = [](const std::string& s) -> const std::string& {
    static const std::string blank = "_";
    return s.empty() ? blank : s;
  };
  return "(" + rule.CurState + "," + symbol(rule.ReadSym) + "," + rule.NextState + "," +
         symbol(rule.WriteSym) + "," + rule.Move + ")";
}

int TProgramResult::Passed() const {
  return static_cast<int>(
      std::count_if(Cases.begin(), Cases.end(), [](const TCaseResult& r) { return r.Passed; }));
}

std::vector<TProgramResult> CheckPrograms(const std::vector<std::string>& programs,
                                          const std::vector<TCase>& cases,
                                          const TCheckOptions& options) {
  std::vector<TProgramResult> results(programs.size());
  std::vector<std::vector<TRule>> rules(programs.size());
  for (size_t p = 0; p < programs.size(); ++p) {
    TProgramResult& result = results[p];
    result.Program = programs[p];
    try {
      if (std::optional<std::vector<TRule>> read = ReadProgramFile(programs[p]))
        rules[p] = std::move(*read);
      else
        result.LoadError = ProgramLoadErrorText(programs[p]);
    } catch (const TNastroError& e) {
      result.LoadError = e.what();
    }
    if (result.LoadError) {
      // The message box texts break lines with CR LF.
      std::string& text = *result.LoadError;
      std::erase(text, '\r');
    } else {
      result.Cases.resize(cases.size());
      result.Rules = rules[p];
    }
  }
  // One item per program and case, program after program: every case of a class
  // runs in parallel, however the work falls between programs.
  std::vector<std::pair<size_t, size_t>> items;
  for (size_t p = 0; p < programs.size(); ++p)
    if (!results[p].LoadError)
      for (size_t c = 0; c < cases.size(); ++c) items.emplace_back(p, c);
  SpreadOver(items.size(), options.Threads, options, [&](TMachine& machine, size_t i) {
    const auto [p, c] = items[i];
    results[p].Cases[c] = RunCase(machine, rules[p], cases[c], options);
  });
  return results;
}

}  // namespace nastro
