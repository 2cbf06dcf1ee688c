#include "check/check.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "check/spread.h"
#include "core/run.h"
#include "core/text.h"
#include "files/errors.h"
#include "files/program.h"
#include "files/tape.h"

namespace nastro {

using detail::RunTimed;
using detail::SpreadOver;
using detail::TFailure;

namespace {

// The work tape as TapeCells prints it. Only cells the input filled or the head
// reached (positions low..high) can hold a symbol.
std::string FinalTape(const TMachine& machine, int64_t low, int64_t high) {
  return TapeCellsWithin(WorkCells(machine), low, high);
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
    case TCaseOutcome::TimeLimit:
      return "limite di tempo";
  }
  return "";
}

std::string_view OutcomeName(TRunEnd end) {
  return OutcomeName(end == TRunEnd::Halt   ? TCaseOutcome::Halted
                     : end == TRunEnd::Loop ? TCaseOutcome::Loop
                                            : TCaseOutcome::StepLimit);
}

std::string HaltReasonText(const THalt& halt) {
  return "nessuna regola per lo stato " + halt.State + " e il simbolo " +
         std::string(WrittenSymbol(halt.Symbol));
}

std::string LoopReasonText(int64_t mu, int64_t lambda) {
  return "dal passo " + std::to_string(mu) + " ripete un ciclo di " + std::to_string(lambda) +
         (lambda == 1 ? " passo" : " passi");
}

std::string CaseReasonText(const TCaseResult& got) {
  switch (got.Outcome) {
    case TCaseOutcome::Halted:
      return HaltReasonText(got.Halt);
    case TCaseOutcome::Loop:
      return LoopReasonText(got.Mu, got.Lambda);
    default:
      return "";
  }
}

std::string CaseGotText(const TCaseResult& got) {
  const std::string where = ShowTape(got.Tape) + " | " + got.State;
  if (got.Outcome == TCaseOutcome::Halted) return where;
  return std::string(OutcomeName(got.Outcome)) + " (" + where + ")";
}

namespace {

size_t Utf8Length(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::string CutText(std::string_view text, size_t most) {
  if (Utf8Length(text) <= most) return std::string(text);
  size_t chars = 0, end = 0;
  while (end < text.size()) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 &&
        ++chars == std::max<size_t>(most, 1))
      break;
    ++end;
  }
  return std::string(text.substr(0, end)) + "\u2026";
}

std::string ThousandsText(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

std::string ShortTape(std::string_view tapeCells, size_t most) {
  {
    const std::string plain = ShowTape(tapeCells);
    if (Utf8Length(plain) <= most) return plain;
  }
  // The runs of equal cells, each shown as it will be written.
  std::vector<std::string> runs;
  size_t cells = 0;
  {
    std::string_view last;
    int64_t count = 0;
    auto flush = [&] {
      if (count == 0) return;
      const std::string cell = CutText(last, std::max<size_t>(most / 3, 1));
      if (count >= 4) {
        runs.push_back(cell + "\u00D7" + std::to_string(count));
      } else {
        for (int64_t k = 0; k < count; ++k) runs.push_back(cell);
      }
    };
    for (size_t at = 0; at < tapeCells.size();) {
      size_t end = tapeCells.find(' ', at);
      if (end == tapeCells.npos) end = tapeCells.size();
      const std::string_view cell = tapeCells.substr(at, end - at);
      at = end + 1;
      if (cell.empty()) continue;
      ++cells;
      if (count > 0 && cell == last) {
        ++count;
        continue;
      }
      flush();
      last = cell;
      count = 1;
    }
    flush();
  }
  if (runs.empty()) return std::string(kBlankText);
  size_t length = runs.size() - 1;
  for (const std::string& run : runs) length += Utf8Length(run);
  std::string out;
  if (length <= most) {
    for (const std::string& run : runs) {
      if (!out.empty()) out += ' ';
      out += run;
    }
    return out;
  }
  // The first cells and the last, as many as fit around the count.
  const std::string count = " (" + ThousandsText(static_cast<int64_t>(cells)) + " celle)";
  const size_t room = most > Utf8Length(count) + 4 ? most - Utf8Length(count) - 4 : 2;
  std::string head, tail;
  size_t front = 0, back = runs.size();
  while (front < back) {
    const bool takeHead = Utf8Length(head) <= Utf8Length(tail);
    const std::string& run = takeHead ? runs[front] : runs[back - 1];
    if (Utf8Length(head) + Utf8Length(tail) + Utf8Length(run) + 1 > room) break;
    if (takeHead) {
      head += (head.empty() ? "" : " ") + run;
      ++front;
    } else {
      tail = run + (tail.empty() ? "" : " ") + tail;
      --back;
    }
  }
  out = head.empty() ? "\u2026" : head + " \u2026";
  if (!tail.empty()) out += " " + tail;
  return out + count;
}

bool CasePasses(const TCase& c, const TCaseResult& got) {
  if (c.Expect == TCaseExpect::Loop) return got.Outcome != TCaseOutcome::Halted;
  if (got.Outcome != TCaseOutcome::Halted) return false;
  if (c.Expect == TCaseExpect::Tape && got.Tape != c.Tape) return false;
  return !c.State || *c.State == got.State;
}

TCaseResult TCaseRunner::Run(const std::vector<TRule>& rules, const TCase& c,
                             const TCheckOptions& options, const std::atomic<bool>* stop) {
  // As nastro-run after loading the program file and then the tape file. A run reads
  // only the rules, the work tape, the head and the state, so the rules are handed over
  // once per program and the case's symbols go straight onto the work tape: filling
  // and copying the whole input tape would cost more than most cases' runs.
  TMachine& machine = FMachine;
  // Compared, not copied: a vector at the same place may hold other rules by now.
  if (FRules != &rules || rules != machine.Rules()) {
    machine.SetRules(rules);
    FRules = &rules;
  }
  // The loop check's tables cost far more to set up than most cases take to run, and
  // a run that halts is the same with the check or without it (a halting machine never
  // repeats itself): so a case runs first without it for a few thousand steps, and only
  // one that has not halted by then runs again from the start with it.
  constexpr int64_t kQuickSteps = 4096;
  TRunOptions run;
  run.Stop = stop ? stop : options.Stop;
  TRunResult end;
  bool quick = options.LoopCheck;
  for (;;) {
    Place(c, rules);
    run.LoopCheck = options.LoopCheck && !quick;
    run.MaxSteps = quick && (options.MaxSteps == 0 || options.MaxSteps > kQuickSteps)
                       ? kQuickSteps
                       : options.MaxSteps;
    end = RunMachine(machine, run);
    Reached(c, end.Steps);
    if (!quick || end.End == TRunEnd::Halt ||
        (run.Stop && run.Stop->load(std::memory_order_relaxed)))
      break;
    quick = false;
  }

  TCaseResult result;
  result.Steps = end.Steps;
  result.Outcome = end.End == TRunEnd::Halt   ? TCaseOutcome::Halted
                   : end.End == TRunEnd::Loop ? TCaseOutcome::Loop
                                              : TCaseOutcome::StepLimit;
  result.Halt = end.Halt;
  result.Mu = end.Mu;
  result.Lambda = end.Lambda;
  result.Tape = FinalTape(machine, FLow, FHigh);
  result.State = machine.CurrentState();
  result.Passed = CasePasses(c, result);
  result.UsedRules = machine.UsedRules();
  return result;
}

void TCaseRunner::Place(const TCase& c, const std::vector<TRule>& rules) {
  TMachine& machine = FMachine;
  // Blank again what the last run may have written, or the whole tape when that is
  // much, or when the names of many cases' symbols have piled up (clearing forgets them).
  constexpr int64_t kClearOneByOne = 4096;
  constexpr size_t kMostNames = 4096;
  if (!FClean || FHigh - FLow + 1 > kClearOneByOne || machine.InternedSymbols() > kMostNames) {
    machine.ClearWorkTape();
  } else {
    for (int64_t k = FLow; k <= FHigh; ++k) machine.SetWorkCell(TapeIndex(k), "");
  }
  FClean = false;
  int32_t index = 0;
  for (const std::string& symbol : c.Input) {
    machine.SetWorkCell(index, symbol);
    index = TapeRight(index);
  }
  machine.SetHeadPos(0);
  machine.SetCurrentState(rules.empty() ? "" : rules.front().CurState);
}

void TCaseRunner::Reached(const TCase& c, int64_t steps) {
  // The head moves a cell a step at most: only these positions can have been written.
  FLow = -steps;
  FHigh = std::max<int64_t>(static_cast<int64_t>(c.Input.size()) - 1, steps);
  FClean = true;
}

TCaseResult RunCase(TMachine& machine, const std::vector<TRule>& rules, const TCase& c,
                    const TCheckOptions& options) {
  return TCaseRunner(machine).Run(rules, c, options);
}

std::vector<TCaseResult> CheckRules(const std::vector<TRule>& rules,
                                    const std::vector<TCase>& cases, const TCheckOptions& options) {
  std::vector<TCaseResult> results(cases.size());
  const std::optional<TFailure> failure = SpreadOver(
      cases.size(), options,
      [&](TCaseRunner& runner, size_t i, const std::atomic<bool>* stop, auto&& timedOut) {
        results[i] = RunTimed(runner, rules, cases[i], options, stop, timedOut);
      });
  if (failure)
    throw TOutOfMemoryError(
        failure->Item < cases.size()
            ? "Memoria insufficiente: la verifica si è fermata sul caso della riga " +
                  std::to_string(cases[failure->Item].Line) + "."
            : std::string("Memoria insufficiente: la verifica si è fermata."));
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

std::vector<TSymbolWarning> UnknownSymbols(const std::vector<TRule>& rules,
                                           const std::vector<TCase>& cases) {
  std::unordered_set<std::string_view> known;
  for (const TRule& rule : rules) {
    known.insert(rule.ReadSym);
    known.insert(rule.WriteSym);
  }
  std::vector<TSymbolWarning> warnings;
  for (const TCase& c : cases) {
    std::unordered_set<std::string_view> said;
    for (const std::string& symbol : c.Input)
      if (!symbol.empty() && !known.contains(symbol) && said.insert(symbol).second)
        warnings.push_back({c.Line, symbol});
  }
  return warnings;
}

int TProgramResult::Passed() const {
  return static_cast<int>(
      std::count_if(Cases.begin(), Cases.end(), [](const TCaseResult& r) { return r.Passed; }));
}

std::optional<std::string> ReadGradedProgram(const std::string& path, std::vector<TRule>& rules) {
  std::optional<std::string> problem;
  try {
    if (std::optional<std::vector<TRule>> read = ReadProgramFile(path))
      rules = std::move(*read);
    else
      problem = ProgramLoadErrorText(path);
    if (!problem && rules.empty()) problem = kNoRulesError;
  } catch (const TNastroError& e) {
    problem = e.what();
  } catch (const std::bad_alloc&) {
    problem = FileError("leggere", path, kOutOfMemoryReason).what();
  }
  // The message box texts break lines with CR LF.
  if (problem) std::erase(*problem, '\r');
  return problem;
}

std::vector<TProgramResult> CheckPrograms(const std::vector<std::string>& programs,
                                          const std::vector<TCase>& cases,
                                          const TCheckOptions& options) {
  // The workers read each program's rules where the report keeps them: one copy of a
  // program of millions of rules is enough.
  std::vector<TProgramResult> results(programs.size());
  for (size_t p = 0; p < programs.size(); ++p) {
    TProgramResult& result = results[p];
    result.Program = programs[p];
    result.LoadError = ReadGradedProgram(programs[p], result.Rules);
    if (!result.LoadError) result.Cases.resize(cases.size());
  }
  // One item per program and case, program after program: every case of a class
  // runs in parallel, however the work falls between programs.
  std::vector<std::pair<size_t, size_t>> items;
  for (size_t p = 0; p < programs.size(); ++p)
    if (!results[p].LoadError)
      for (size_t c = 0; c < cases.size(); ++c) items.emplace_back(p, c);
  const std::optional<TFailure> failure = SpreadOver(
      items.size(), options,
      [&](TCaseRunner& runner, size_t i, const std::atomic<bool>* stop, auto&& timedOut) {
        const auto [p, c] = items[i];
        results[p].Cases[c] = RunTimed(runner, results[p].Rules, cases[c], options, stop, timedOut);
      });
  if (failure) {
    if (failure->Item >= items.size())
      throw TOutOfMemoryError("Memoria insufficiente: la verifica si è fermata.");
    const auto [p, c] = items[failure->Item];
    throw TOutOfMemoryError("Memoria insufficiente: la verifica del programma \"" + programs[p] +
                            "\" si è fermata sul caso della riga " + std::to_string(cases[c].Line) +
                            ".");
  }
  return results;
}

void ApplyReference(TCaseFile& file, const TCheckOptions& options) {
  if (file.Reference.empty()) return;
  std::vector<TCase*> waiting;
  for (TCase& c : file.Cases)
    if (c.Expect == TCaseExpect::Reference) waiting.push_back(&c);
  const std::vector<TProgramResult> reference = [&] {
    std::vector<TCase> inputs;
    inputs.reserve(waiting.size());
    for (const TCase* c : waiting) {
      TCase input;
      input.Line = c->Line;
      input.Input = c->Input;
      input.Expect = TCaseExpect::AnyTape;
      inputs.push_back(std::move(input));
    }
    return CheckPrograms({file.Reference}, inputs, options);
  }();
  if (reference[0].LoadError) {
    std::string message = "Il programma di riferimento \"" + file.Reference + "\" (riga " +
                          std::to_string(file.ReferenceLine) + ") non si carica:\n" +
                          *reference[0].LoadError;
    throw TNastroError(message);
  }
  for (size_t i = 0; i < waiting.size(); ++i) {
    TCase& c = *waiting[i];
    const TCaseResult& got = reference[0].Cases[i];
    if (got.Outcome == TCaseOutcome::Halted) {
      c.Expect = TCaseExpect::Tape;
      c.Tape = got.Tape;
      if (file.ReferenceStates) c.State = got.State;
    } else {
      c.Expect = TCaseExpect::Loop;
    }
  }
}

std::vector<TCase> LoadCases(const std::string& path, const TCheckOptions& options) {
  TCaseFile file = ReadCaseFile(path);
  ApplyReference(file, options);
  return std::move(file.Cases);
}

TCaseRow CaseRow(const TCase& c, const TCaseResult& got, size_t most) {
  TCaseRow row;
  row.Passed = got.Passed;
  row.Mark = got.Passed ? kPassedMark : kFailedMark;
  row.Line = std::to_string(c.Line);
  row.Input = CutText(ShortTape(SymbolsAsTapeCells(c.Input), most), most);
  row.Expected = CutText(c.Expect == TCaseExpect::Tape
                             ? ShortTape(c.Tape, most) + (c.State ? " | " + *c.State : "")
                             : CaseExpectedText(c),
                         most);
  const bool halted = got.Outcome == TCaseOutcome::Halted;
  row.Got = CutText((halted ? "" : std::string(OutcomeName(got.Outcome)) + " (") +
                        ShortTape(got.Tape, most) + " | " + got.State + (halted ? "" : ")"),
                    most);
  row.Steps = std::to_string(got.Steps);
  return row;
}

std::string PassedText(const std::vector<TCaseResult>& results) {
  const auto passed =
      std::count_if(results.begin(), results.end(), [](const TCaseResult& r) { return r.Passed; });
  return "Superati " + std::to_string(passed) + " su " + std::to_string(results.size());
}

std::string UnusedRulesText(const std::vector<TRule>& rules,
                            const std::vector<TCaseResult>& results) {
  const std::vector<size_t> unused = UnusedRules(results, rules.size());
  std::string text = "Regole mai usate:";
  for (size_t rule : unused) text += " " + RuleText(rules[rule]);
  if (unused.empty()) text += " nessuna";
  return text;
}

}  // namespace nastro
