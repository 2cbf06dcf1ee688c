// Grading a class: 30 program files checked against 20 cases, one of which never
// halts, as `nastro-run --check` does it. The target is under 3 s on a 2-core
// machine. On the case that never halts a student's program either walks off for
// ever (a loop the check proves after some 231,000 steps; without the loop check it
// runs into the 10^8-step limit) or counts in binary, which never repeats and truly
// takes the 10^8 steps. Also: one thread, a class where only one program never
// halts, and 600 cases that all halt (the cost of preparing and reading the tapes).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "check/check.h"
#include "files/program.h"

namespace {

using namespace nastro;

constexpr int kPrograms = 30;

// Processor time of the whole process, every thread included, in seconds: the
// machine may be busy with other work, which stretches the real time only.
double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
constexpr int64_t kStepLimit = 100'000'000;

// What the first `loopers` students do on a tape without a 1.
enum class TNoHalt {
  Walk,   // walk right for ever: a proven loop
  Count,  // count in binary right of the head: no configuration ever repeats
};

// A class folder: every student erases the first 1 right of the head, each with
// their own state names and rule order; on a tape without a 1 the first `loopers`
// never halt, the others do. Removed at exit.
class TClass {
 public:
  TClass(int loopers, TNoHalt how) {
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
      if (i < loopers && how == TNoHalt::Count) {
        // The counter's digits are a (0) and b (1), the lowest on the left: carry
        // right over the b's, then walk back to the blank left of the number.
        const std::string up = "su" + std::to_string(i), back = "torna" + std::to_string(i);
        rules[2] = {s, "", up, "", "-"};
        rules.insert(rules.end(), {{up, "b", up, "a", ">"},
                                   {up, "a", back, "b", "<"},
                                   {up, "", back, "b", "<"},
                                   {back, "a", back, "a", "<"},
                                   {back, "b", back, "b", "<"},
                                   {back, "", up, "", ">"}});
      }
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

void CheckClass(benchmark::State& state, int loopers, unsigned threads, TNoHalt how = TNoHalt::Walk,
                bool loopCheck = true) {
  const TClass group(loopers, how);
  const std::vector<TCase> cases = ParseCasesText(CaseText(), "bench.casi");
  TCheckOptions options;
  options.MaxSteps = kStepLimit;
  options.Threads = threads;
  options.LoopCheck = loopCheck;
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    const std::vector<TProgramResult> results = CheckPrograms(group.Programs(), cases, options);
    // Each program that never halts fails the blank-tape case, and only that one.
    int failed = 0;
    for (const TProgramResult& r : results) failed += static_cast<int>(cases.size()) - r.Passed();
    if (failed != loopers) {
      state.SkipWithError("unexpected results");
      return;
    }
    // The blank-tape case ends as this benchmark says it does.
    const TCaseOutcome expected =
        how == TNoHalt::Walk && loopCheck ? TCaseOutcome::Loop : TCaseOutcome::StepLimit;
    for (int i = 0; i < loopers; ++i) {
      const TCaseResult& blank = results[i].Cases.back();
      if (blank.Outcome != expected ||
          (expected == TCaseOutcome::StepLimit && blank.Steps != kStepLimit)) {
        state.SkipWithError("the blank-tape case did not end as expected");
        return;
      }
      state.counters["blank_case_steps"] = double(blank.Steps);
    }
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["cases"] = double(kPrograms) * double(cases.size());
  state.counters["process_cpu_s"] =
      (ProcessCpuSeconds() - cpuBefore) / double(std::max<int64_t>(state.iterations(), 1));
}

// Every program walks off for ever on the blank tape: proven loops.
void BM_ClassWithALoopingCase(benchmark::State& state) {
  CheckClass(state, kPrograms, 0);
}
BENCHMARK(BM_ClassWithALoopingCase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same without the loop check: every program runs into the 10^8-step limit.
void BM_ClassWithALoopingCaseNoLoopCheck(benchmark::State& state) {
  CheckClass(state, kPrograms, 0, TNoHalt::Walk, false);
}
BENCHMARK(BM_ClassWithALoopingCaseNoLoopCheck)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_ClassWithALoopingCaseOneThread(benchmark::State& state) {
  CheckClass(state, kPrograms, 1, TNoHalt::Walk, false);
}
BENCHMARK(BM_ClassWithALoopingCaseOneThread)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Every program counts on the blank tape: 10^8 steps each that no check can spare.
void BM_ClassWithACountingCase(benchmark::State& state) {
  CheckClass(state, kPrograms, 0, TNoHalt::Count);
}
BENCHMARK(BM_ClassWithACountingCase)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ClassOneProgramCounting(benchmark::State& state) {
  CheckClass(state, 1, 0, TNoHalt::Count);
}
BENCHMARK(BM_ClassOneProgramCounting)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClassOneProgramLooping(benchmark::State& state) {
  CheckClass(state, 1, 0, TNoHalt::Walk, false);
}
BENCHMARK(BM_ClassOneProgramLooping)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClassAllHalting(benchmark::State& state) {
  CheckClass(state, 0, 0);
}
BENCHMARK(BM_ClassAllHalting)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
