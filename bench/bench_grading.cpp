// What grading costs beyond the steps the programs make:
// - the fixed cost of a case: 100,000 short cases on one thread, the way a case was
//   prepared before (the program applied, the whole work tape cleared and printed for
//   every case) and the way TCaseRunner prepares it (the program handed over once, only
//   the cells the last case reached cleared and read). Target: at most 20 µs a case.
// - --compare: a class of 30 programs against a reference on every input of length 1
//   to 10 over two symbols (2,047 inputs), on all cores. Target: under 3 s.
// Both ways are measured in the same run, so that the machine's load falls on both.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/compare.h"
#include "core/run.h"
#include "files/program.h"
#include "files/tape.h"

namespace {

using namespace nastro;

// Binary complement, walking right: three rules, a step per cell.
const std::vector<TRule> kComplement = {
    {"q", "0", "q", "1", ">"}, {"q", "1", "q", "0", ">"}, {"q", "", "fine", "", "-"}};

std::vector<TCase> ShortCases(size_t count) {
  std::vector<TCase> cases;
  cases.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    TCase c;
    c.Line = static_cast<int>(i + 1);
    for (size_t k = 0, v = i; k < 4; ++k, v /= 2) c.Input.push_back(v % 2 ? "1" : "0");
    c.Expect = TCaseExpect::AnyTape;
    cases.push_back(std::move(c));
  }
  return cases;
}

// A case as it was run before: the program applied, the whole tape cleared, the
// final tape printed from all its cells.
TCaseResult RunAsBefore(TMachine& machine, const std::vector<TRule>& rules, const TCase& c) {
  ApplyProgram(machine, rules);
  machine.ClearWorkTape();
  int32_t index = 0;
  for (const std::string& symbol : c.Input) {
    machine.SetWorkCell(index, symbol);
    index = TapeRight(index);
  }
  machine.SetHeadPos(0);
  machine.SetCurrentState(rules.front().CurState);
  const TRunResult run = RunMachine(machine, {100'000'000, true});
  TCaseResult result;
  result.Steps = run.Steps;
  result.Tape = TapeCells(WorkCells(machine));
  result.State = machine.CurrentState();
  result.UsedRules = machine.UsedRules();
  return result;
}

constexpr size_t kCases = 100'000;

void BM_CaseFixedCost_Before(benchmark::State& state) {
  const std::vector<TCase> cases = ShortCases(kCases);
  TMachine machine;
  for (auto _ : state)
    for (const TCase& c : cases) benchmark::DoNotOptimize(RunAsBefore(machine, kComplement, c));
  state.counters["us_per_case"] =
      benchmark::Counter(double(kCases) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_CaseFixedCost_Before)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CaseFixedCost_Runner(benchmark::State& state) {
  const std::vector<TCase> cases = ShortCases(kCases);
  TMachine machine;
  TCaseRunner runner(machine);
  const TCheckOptions options;
  for (auto _ : state)
    for (const TCase& c : cases) benchmark::DoNotOptimize(runner.Run(kComplement, c, options));
  state.counters["us_per_case"] =
      benchmark::Counter(double(kCases) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_CaseFixedCost_Runner)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole of CheckRules on all cores, for the same cases.
void BM_CheckRules_AllCores(benchmark::State& state) {
  const std::vector<TCase> cases = ShortCases(kCases);
  for (auto _ : state) benchmark::DoNotOptimize(CheckRules(kComplement, cases));
  state.counters["us_per_case"] =
      benchmark::Counter(double(kCases) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckRules_AllCores)->Unit(benchmark::kMillisecond)->Iterations(3);

// A class of 30 against the reference: most agree (written differently), some
// differ late (only on long inputs), a few never halt on some input.
void BM_Compare30Programs(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("nastro-bench-compare-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::vector<std::string> programs;
  for (int i = 0; i < 30; ++i) {
    const std::string s = "s" + std::to_string(i), f = "f" + std::to_string(i % 4);
    std::vector<TRule> rules = {{s, "0", s, "1", ">"}, {s, "1", s, "0", ">"}, {s, "", f, "", "-"}};
    if (i % 5 == 1) rules[2] = {s, "", s, "", "<"};  // walks back for ever: a loop
    if (i % 5 == 2) {
      // Wrong only after nine 1s: counts them in its states.
      rules.clear();
      for (int k = 0; k < 9; ++k) {
        const std::string a = s + "x" + std::to_string(k), b = s + "x" + std::to_string(k + 1);
        rules.push_back({a, "0", a, "1", ">"});
        rules.push_back({a, "1", k == 8 ? a : b, "0", ">"});
        rules.push_back({a, "", f, "", "-"});
      }
      rules.push_back({s + "x9", "1", s + "x9", "1", ">"});
      rules.push_back({s + "x9", "0", s + "x9", "1", ">"});
      rules.push_back({s + "x9", "", f, "", "-"});
    }
    if (i % 2 == 1) std::swap(rules[0], rules[1]);
    const std::string path = (folder / (s + ".mdt")).string();
    SaveProgram(rules, path);
    programs.push_back(path);
  }
  TCompareOptions options;
  options.Alphabet = {"0", "1"};
  options.MaxLength = 10;
  for (auto _ : state) benchmark::DoNotOptimize(ComparePrograms(kComplement, programs, options));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Compare30Programs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
