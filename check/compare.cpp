/*
 * Runs a reference program on every input over an alphabet up to a length, then runs each graded
 * program on the same inputs, keeping for each program the lowest-numbered input where the results
 * differ. Inputs are numbered by CompareInput and grouped into blocks of kBlock. SpreadOver hands
 * out whole blocks in the first pass and program-and-block pairs in the second. All reference
 * results are complete before the second pass starts, because every program run is judged against
 * expected[i].
 */
#include "check/compare.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "check/spread.h"
#include "files/errors.h"
#include "files/program.h"

namespace nastro {

namespace {

// Inputs run in blocks of this many, so that a program that differs early is not
// run on everything after its first difference.
constexpr uint64_t kBlock = 64;

}  // namespace

// Sums symbols^length over the lengths. For example, 2 symbols and maxLength 3 give 2+4+8 = 14.
// The division test refuses a multiplication that would pass the cap before it can overflow.
std::optional<uint64_t> CompareInputCount(size_t symbols, int maxLength) {
  uint64_t total = 0, power = 1;
  for (int length = 1; length <= maxLength; ++length) {
    if (symbols != 0 && power > kMostCompareInputs / symbols) return std::nullopt;
    power *= symbols;
    total += power;
    if (total > kMostCompareInputs) return std::nullopt;
  }
  return total;
}

// Alphabet must be non-empty. Whole lengths are skipped first: with k=2 and index 5, subtracting 2
// leaves 3, which is below the 4 inputs of length 2. Digits of 3 in base 2, filled from the last
// position, give alphabet[1], alphabet[1].
std::vector<std::string> CompareInput(const std::vector<std::string>& alphabet, uint64_t index) {
  const uint64_t k = alphabet.size();
  uint64_t length = 1, count = k;
  while (index >= count) {
    index -= count;
    count *= k;
    ++length;
  }
  std::vector<std::string> input(length);
  for (uint64_t i = length; i-- > 0;) {
    input[i] = alphabet[index % k];
    index /= k;
  }
  return input;
}

std::vector<std::string> ReadSymbols(const std::vector<TRule>& rules) {
  std::vector<std::string> symbols;
  for (const TRule& rule : rules)
    if (!rule.ReadSym.empty()) symbols.push_back(rule.ReadSym);
  std::sort(symbols.begin(), symbols.end());
  symbols.erase(std::unique(symbols.begin(), symbols.end()), symbols.end());
  return symbols;
}

// Two runs that both fail to halt count as equal, whether by loop, step limit or time limit.
bool ResultsDiffer(const TCaseResult& expected, const TCaseResult& got, bool states) {
  const bool halted = expected.Outcome == TCaseOutcome::Halted;
  if (halted != (got.Outcome == TCaseOutcome::Halted)) return true;
  if (!halted) return false;
  return expected.Tape != got.Tape || (states && expected.State != got.State);
}

std::vector<TCompareResult> ComparePrograms(const std::vector<TRule>& reference,
                                            const std::vector<std::string>& programs,
                                            const TCompareOptions& options) {
  const std::optional<uint64_t> total =
      CompareInputCount(options.Alphabet.size(), options.MaxLength);
  // An empty alphabet is refused too, since CompareInput would have no symbol to pick.
  if (!total || options.Alphabet.empty())
    throw TNastroError("Troppi ingressi da provare: al massimo " +
                       ThousandsText(static_cast<int64_t>(kMostCompareInputs)) + ".");
  const uint64_t count = *total;
  const uint64_t blocks = (count + kBlock - 1) / kBlock;
  auto input = [&](uint64_t i) {
    TCase c;
    c.Input = CompareInput(options.Alphabet, i);
    c.Expect = TCaseExpect::AnyTape;
    return c;
  };

  // The reference on every input.
  std::vector<TCaseResult> expected(count);
  std::optional<detail::TFailure> failure = detail::SpreadOver(
      blocks, options.Run,
      [&](TCaseRunner& runner, size_t block, const std::atomic<bool>* stop, auto&& timedOut) {
        for (uint64_t i = block * kBlock; i < std::min(count, (block + 1) * kBlock); ++i) {
          expected[i] = detail::RunTimed(runner, reference, input(i), options.Run, stop, timedOut);
          // Only outcome, tape and state are compared, so the list of used rules is dropped.
          expected[i].UsedRules.clear();
        }
      });
  if (failure)
    throw TOutOfMemoryError(
        "Memoria insufficiente: il programma di riferimento non è stato eseguito su tutti gli "
        "ingressi.");

  std::vector<TCompareResult> results(programs.size());
  std::vector<std::vector<TRule>> rules(programs.size());
  for (size_t p = 0; p < programs.size(); ++p) {
    TCompareResult& result = results[p];
    result.Program = programs[p];
    // A program with a LoadError is skipped by every item of the second pass.
    result.LoadError = ReadGradedProgram(programs[p], rules[p]);
  }
  // One item per program and block of inputs, blocks in order; a block after the
  // program's first difference known so far is skipped.
  std::vector<std::atomic<uint64_t>> first(programs.size());
  // A value of count stands for no difference found yet.
  for (auto& f : first) f = count;
  std::vector<TCaseResult> got(programs.size());
  std::vector<std::mutex> locks(programs.size());
  failure = detail::SpreadOver(
      programs.size() * blocks, options.Run,
      [&](TCaseRunner& runner, size_t item, const std::atomic<bool>* stop, auto&& timedOut) {
        const size_t p = item / blocks;
        const uint64_t block = item % blocks;
        if (results[p].LoadError) return;
        for (uint64_t i = block * kBlock; i < std::min(count, (block + 1) * kBlock); ++i) {
          // A relaxed read suffices: a stale, larger value only runs an input whose difference the
          // locked recheck below ignores.
          if (i >= first[p].load(std::memory_order_relaxed)) return;
          TCaseResult r = detail::RunTimed(runner, rules[p], input(i), options.Run, stop, timedOut);
          if (!ResultsDiffer(expected[i], r, options.States)) continue;
          std::lock_guard lock(locks[p]);
          // Rechecked under the lock because another block of this program may have stored a lower
          // index meanwhile. If blocks 0 and 3 both differ, block 0's input wins whichever
          // finishes first.
          if (i < first[p].load()) {
            first[p] = i;
            r.UsedRules.clear();
            got[p] = std::move(r);
          }
          return;
        }
      });
  if (failure) {
    // Here Item numbers a program-block pair, so dividing by blocks gives the program. An Item of
    // count, from a worker that never started, would fall past the end, hence the clamp.
    const size_t p = static_cast<size_t>(
        std::min<uint64_t>(failure->Item / std::max<uint64_t>(blocks, 1), programs.size() - 1));
    throw TOutOfMemoryError("Memoria insufficiente: il confronto del programma \"" + programs[p] +
                            "\" si è fermato.");
  }
  for (size_t p = 0; p < programs.size(); ++p) {
    // A program that agreed on every input keeps Difference empty.
    if (results[p].LoadError || first[p] == count) continue;
    results[p].Difference = first[p].load();
    results[p].Expected = expected[first[p]];
    results[p].Got = std::move(got[p]);
  }
  return results;
}

}  // namespace nastro
