// Steps per second of the machine engine, driven the way the window drives it:
// RunBurst called in a loop with short time slices until the machine halts, with and
// without the loop check and the sweeps; the history's step back and jumps after the
// whole busy beaver run. A plain loop over a tape of strings runs the same machine for
// comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/run.h"
#include "files/program.h"
#include "files/tape.h"

namespace {

// A numbered name; built by appending, which GCC 12 does not misreport under -Wrestrict.
std::string Name(const char* prefix, int64_t n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

using namespace std::chrono_literals;
using nastro::TBurstEnd;
using nastro::TMachine;
using nastro::TRule;

// The five-state champion from the examples, read as the window reads a program
// ("_" is the blank); empty when the file cannot be read. It halts in H after
// 47,176,870 steps.
const std::vector<TRule>& BusyBeaver5() {
  static const std::vector<TRule> rules = [] {
    // The source tree's examples, named at configure time: __FILE__ may be a path
    // relative to a build directory.
    const auto path = std::filesystem::path(NASTRO_EXAMPLES_DIR) / "busy-beaver-5.mdt";
    try {
      return nastro::ReadProgramFile(path.string()).value_or(std::vector<TRule>{});
    } catch (const std::exception&) {
      return std::vector<TRule>{};
    }
  }();
  return rules;
}
constexpr int64_t kBusyBeaverSteps = 47'176'870;

void RunToHalt(benchmark::State& state, TMachine& m) {
  int64_t total = 0, bursts = 0;
  for (auto _ : state) {
    m.ClearWorkTape();
    m.SetHeadPos(0);
    m.SetCurrentState(m.FInitialState);
    m.FFastMode = true;
    int64_t steps = 0;
    nastro::TBurstResult r;
    do {
      r = m.RunBurst(2ms);
      steps += r.Steps;
      ++bursts;
    } while (r.End == TBurstEnd::TimeUp);
    if (r.End != TBurstEnd::NoRule || steps != kBusyBeaverSteps || m.CurrentState() != "H") {
      state.SkipWithError("the busy beaver did not halt where it should");
      return;
    }
    total += steps;
  }
  state.SetItemsProcessed(total);
  state.counters["bursts"] = benchmark::Counter(double(bursts), benchmark::Counter::kAvgIterations);
}

void BM_BusyBeaver5(benchmark::State& state) {
  TMachine m;
  nastro::ApplyProgram(m, BusyBeaver5());
  RunToHalt(state, m);
}
BENCHMARK(BM_BusyBeaver5)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same run with the loop check on: its cost in a fast run.
void BM_BusyBeaver5LoopCheck(benchmark::State& state) {
  TMachine m;
  nastro::ApplyProgram(m, BusyBeaver5());
  m.SetLoopCheck(true);
  RunToHalt(state, m);
}
BENCHMARK(BM_BusyBeaver5LoopCheck)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same run stepped cell by cell: what applying runs at once gains.
void BM_BusyBeaver5NoSweeps(benchmark::State& state) {
  TMachine m;
  nastro::ApplyProgram(m, BusyBeaver5());
  m.SetSweeps(false);
  m.SetLoopCheck(state.range(0) != 0);
  RunToHalt(state, m);
}
BENCHMARK(BM_BusyBeaver5NoSweeps)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("loopcheck")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The history after the whole run: one step back from anywhere, a jump to any step, and
// the memory its checkpoints hold.
TMachine& BusyBeaverRunToHalt() {
  static TMachine* m = [] {
    auto* machine = new TMachine;
    nastro::ApplyProgram(*machine, BusyBeaver5());
    machine->SetCurrentState(machine->FInitialState);
    machine->FFastMode = true;
    while (machine->RunBurst(1h).End != TBurstEnd::NoRule) {
    }
    return machine;
  }();
  return *m;
}

void BM_StepBackAfterBusyBeaver5(benchmark::State& state) {
  TMachine& m = BusyBeaverRunToHalt();
  std::mt19937_64 rng(1);
  for (auto _ : state) {
    state.PauseTiming();
    m.GoToStep(1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(m.HighestStep())));
    state.ResumeTiming();
    if (!m.StepBack()) state.SkipWithError("no step back");
  }
  state.counters["history_MB"] = double(m.HistoryBytes()) / (1 << 20);
}
BENCHMARK(BM_StepBackAfterBusyBeaver5)->Unit(benchmark::kMillisecond)->Iterations(50);

// One press back from the very end, 47 million steps deep.
void BM_StepBackFromTheEnd(benchmark::State& state) {
  TMachine& m = BusyBeaverRunToHalt();
  for (auto _ : state) {
    state.PauseTiming();
    m.GoToStep(m.HighestStep());
    state.ResumeTiming();
    if (!m.StepBack()) state.SkipWithError("no step back");
  }
}
BENCHMARK(BM_StepBackFromTheEnd)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GoToAnyStepOfBusyBeaver5(benchmark::State& state) {
  TMachine& m = BusyBeaverRunToHalt();
  std::mt19937_64 rng(2);
  for (auto _ : state)
    m.GoToStep(static_cast<int64_t>(rng() % static_cast<uint64_t>(m.HighestStep() + 1)));
}
BENCHMARK(BM_GoToAnyStepOfBusyBeaver5)->Unit(benchmark::kMillisecond)->Iterations(50);

// "Indietro" and "Vai al passo" after a long run: 1.2 x 10^10 steps (about a minute in
// the window) of a random table of 1,000 states that never sweeps, or of a binary
// counter working across the tape's ends.
constexpr int64_t kLongRun = 12'000'000'000;

TMachine& LongRun(int which) {
  static TMachine* machines[2] = {};
  if (machines[which] != nullptr) return *machines[which];
  auto* m = new TMachine;
  std::vector<TRule> rules;
  if (which == 0) {
    std::mt19937 rng(20240601);
    for (int q = 0; q < 1000; ++q)
      for (const char* s : {"", "1"})
        rules.push_back({Name("q", q), s, Name("q", rng() % 1000), rng() % 2 ? "1" : "",
                         rng() % 2 ? ">" : "<"});
  } else {
    rules = {{"A", "", "B", "", "<"},   {"A", "0", "A", "0", ">"}, {"A", "1", "A", "1", ">"},
             {"B", "1", "B", "0", "<"}, {"B", "0", "A", "1", ">"}, {"B", "", "A", "1", ">"}};
  }
  m->SetRules(rules);
  m->SetCurrentState(rules[0].CurState);
  m->FFastMode = true;
  int64_t steps = 0;
  while (steps < kLongRun) steps += m->RunBurst(1h, kLongRun - steps).Steps;
  machines[which] = m;
  return *m;
}

void BM_StepBackFromTheEndOfALongRun(benchmark::State& state) {
  TMachine& m = LongRun(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    m.GoToStep(m.HighestStep());
    state.ResumeTiming();
    if (!m.StepBack()) state.SkipWithError("no step back");
  }
  state.counters["history_MB"] = double(m.HistoryBytes()) / (1 << 20);
}
BENCHMARK(BM_StepBackFromTheEndOfALongRun)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("counter")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_GoToAnyStepOfALongRun(benchmark::State& state) {
  TMachine& m = LongRun(static_cast<int>(state.range(0)));
  std::mt19937_64 rng(3);
  for (auto _ : state)
    m.GoToStep(static_cast<int64_t>(rng() % static_cast<uint64_t>(m.HighestStep() + 1)));
  state.counters["history_MB"] = double(m.HistoryBytes()) / (1 << 20);
}
BENCHMARK(BM_GoToAnyStepOfALongRun)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("counter")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The same machine after a few thousand other symbols were seen: the compiled table
// no longer fits the dense limit and the engine falls back to its hash map.
void BM_BusyBeaver5LargeTable(benchmark::State& state) {
  TMachine m;
  std::vector<TRule> rules = BusyBeaver5();
  for (int i = 0; i < 200; ++i) {
    const std::string q = Name("pad", i);
    rules.push_back({q, "", q, "", "-"});
  }
  nastro::ApplyProgram(m, rules);
  for (int i = 0; i < 6000; ++i) m.SetWorkCell(i, Name("sym", i));
  RunToHalt(state, m);
}
BENCHMARK(BM_BusyBeaver5LargeTable)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One step per call, as at speeds 1 to 6 or under "Passo": the per-call cost.
void BM_SingleSteps(benchmark::State& state) {
  TMachine m;
  m.SetRules({{"A", "", "A", "1", ">"}, {"A", "1", "A", "", ">"}});
  m.SetCurrentState("A");
  m.FFastMode = false;
  for (auto _ : state) benchmark::DoNotOptimize(m.RunBurst(2ms));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SingleSteps);

void BM_ResetTape(benchmark::State& state) {
  TMachine m;
  for (int i = 0; i < 100; ++i) m.SetInputCell(i * 7, "a");
  for (auto _ : state) m.ResetTape();
}
BENCHMARK(BM_ResetTape)->Unit(benchmark::kMicrosecond);

// For comparison: a tape of strings and a linear search comparing strings.
void BM_BusyBeaver5NaiveStrings(benchmark::State& state) {
  const std::vector<TRule> rules = BusyBeaver5();
  int64_t total = 0;
  for (auto _ : state) {
    std::vector<std::string> tape(nastro::TapeLength);
    std::string current = "A";
    int32_t head = 0;
    int64_t steps = 0;
    for (;;) {
      const TRule* rule = nullptr;
      for (const TRule& r : rules)
        if (r.CurState == current && r.ReadSym == tape[head]) {
          rule = &r;
          break;
        }
      if (rule == nullptr) break;
      current = rule->NextState;
      tape[head] = rule->WriteSym;
      if (rule->Move == ">")
        head = nastro::TapeRight(head);
      else if (rule->Move == "<")
        head = nastro::TapeLeft(head);
      ++steps;
    }
    if (steps != kBusyBeaverSteps) state.SkipWithError("wrong step count");
    total += steps;
  }
  state.SetItemsProcessed(total);
}
BENCHMARK(BM_BusyBeaver5NaiveStrings)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The classroom set that bench/compare_references.sh writes (copy, palindrome, walk,
// counter, random1000, busybeaver5), each run as nastro-run runs it, with the loop check
// on and off: what the check costs on each. The files are read from
// $NASTRO_REFERENCES (by default /tmp/nastro-references); a machine whose files are not
// there is skipped.
constexpr const char* kClassroom[] = {"copy",    "palindrome", "walk",
                                      "counter", "random1000", "busybeaver5"};

void BM_Classroom(benchmark::State& state) {
  const char* dir = std::getenv("NASTRO_REFERENCES");
  const std::filesystem::path base =
      std::filesystem::path(dir != nullptr ? dir : "/tmp/nastro-references") /
      kClassroom[state.range(0)];
  TMachine m;
  int64_t limit = 0;
  try {
    std::ifstream steps(base.string() + ".steps");
    if (!(steps >> limit) || !nastro::LoadProgram(m, base.string() + ".mdt") ||
        !nastro::LoadInput(m, base.string() + ".dat")) {
      state.SkipWithError("run bench/compare_references.sh first");
      return;
    }
  } catch (const std::exception&) {
    state.SkipWithError("run bench/compare_references.sh first");
    return;
  }
  state.SetLabel(kClassroom[state.range(0)]);
  int64_t total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.ResetTape();
    m.SetCurrentState(m.Rules().front().CurState);
    state.ResumeTiming();
    const nastro::TRunResult run = nastro::RunMachine(m, {limit, state.range(1) != 0});
    total += run.Steps;
  }
  state.SetItemsProcessed(total);
}
BENCHMARK(BM_Classroom)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->ArgNames({"machine", "loopcheck"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
