// Grading a class: 30 program files checked against 20 cases, one of which never
// halts and runs into the 10^8-step limit, as `nastro-run --check` does it. The
// target is under 3 s on a 2-core machine. Also: the same on one thread, a class
// where only one program runs into the limit, and 600 cases that all halt (the
// cost of preparing and reading the tapes).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/check.h"
#include "files/program.h"

namespace {

using namespace nastro;

constexpr int kPrograms = 30;
constexpr int64_t kStepLimit = 100'000'000;

// A class folder: every student erases the first 1 right of the head, each with
// their own state names and rule order; on a tape without a 1 the first `loopers`
// walk on for ever, the others halt. Removed at exit.
class TClass {
 public:
  explicit TClass(int loopers) {
    FFolder = std::filesystem::temp_directory_path() /
              ("nastro-bench-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(FFolder);
    for (int i = 0; i < kPrograms; ++i) {
      const std::string s = "cerca" + std::to_string(i), f = "fine" + std::to_string(i % 3);
      std::vector<TRule> rules = {{s, "0", s, "0", ">"},
                                  {s, "1", f, "", "-"},
                                  {s, "", i < loopers ? s : f, "", i < loopers ? ">" : "-"}};
      // Some add a rule no case uses, some list the rules in another order.
      if (i % 2 == 1) rules.push_back({f, "x", f, "x", "<"});
      if (i % 3 == 1) std::swap(rules[0], rules[2]);
      const std::string path = (FFolder / ("studente" + std::to_string(i) + ".mdt")).string();
      SaveProgram(rules, path);
      FPrograms.push_back(path);
    }
  }
  ~TClass() {
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }
  const std::vector<std::string>& Programs() const { return FPrograms; }

 private:
  std::filesystem::path FFolder;
  std::vector<std::string> FPrograms;
};

// 20 cases: 19 tapes with a 1 somewhere among up to 40 zeros, and a blank tape on
// which a program may or may not halt.
std::string CaseText() {
  std::string text;
  for (int i = 0; i < 19; ++i) {
    std::string zeros;
    for (int k = 0; k < 2 * i + 1; ++k) zeros += "0 ";
    text += zeros + "1 0 => " + zeros + "_ 0\n";
  }
  text += "_ => *\n";
  return text;
}

void CheckClass(benchmark::State& state, int loopers, unsigned threads) {
  const TClass group(loopers);
  const std::vector<TCase> cases = ParseCasesText(CaseText(), "bench.casi");
  TCheckOptions options;
  options.MaxSteps = kStepLimit;
  options.Threads = threads;
  for (auto _ : state) {
    const std::vector<TProgramResult> results = CheckPrograms(group.Programs(), cases, options);
    // Each program that never halts fails the blank-tape case, and only that one.
    int failed = 0;
    for (const TProgramResult& r : results) failed += static_cast<int>(cases.size()) - r.Passed();
    if (failed != loopers) {
      state.SkipWithError("unexpected results");
      return;
    }
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["cases"] = double(kPrograms) * double(cases.size());
}

void BM_ClassWithALoopingCase(benchmark::State& state) {
  CheckClass(state, kPrograms, 0);
}
BENCHMARK(BM_ClassWithALoopingCase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ClassWithALoopingCaseOneThread(benchmark::State& state) {
  CheckClass(state, kPrograms, 1);
}
BENCHMARK(BM_ClassWithALoopingCaseOneThread)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_ClassOneProgramLooping(benchmark::State& state) {
  CheckClass(state, 1, 0);
}
BENCHMARK(BM_ClassOneProgramLooping)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClassAllHalting(benchmark::State& state) {
  CheckClass(state, 0, 0);
}
BENCHMARK(BM_ClassAllHalting)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
