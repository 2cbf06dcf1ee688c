// The engine across program shapes, driven as the window drives a fast run (RunBurst in
// 4 ms slices): chains of states listed in order and shuffled, bounces over runs of one
// symbol and over distinct symbols, with and without idle states, and short alternating
// runs. It uses only what every version of the engine offers, so that the same file
// measures an older engine beside the current one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "core/machine.h"

namespace {

using namespace std::chrono_literals;
using nastro::TBurstEnd;
using nastro::TMachine;
using nastro::TRule;

std::string Name(const char* prefix, int64_t n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

constexpr int64_t kSteps = 20'000'000;

// Runs kSteps steps from the machine's current configuration, in slices. The rules are
// compiled by one step before the clock starts: a window compiles once per program.
void Run(benchmark::State& state, TMachine& m, const std::string& start) {
  m.SetCurrentState(start);
  m.FFastMode = false;
  m.RunBurst(1s);
  int64_t total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.SetCurrentState(start);
    m.SetHeadPos(1);
    state.ResumeTiming();
    m.FFastMode = true;
    int64_t steps = 0;
    while (steps < kSteps) {
      const nastro::TBurstResult r = m.RunBurst(4ms, kSteps - steps);
      steps += r.Steps;
      if (r.End == TBurstEnd::NoRule) {
        state.SkipWithError("the machine halted");
        return;
      }
    }
    total += steps;
  }
  state.SetItemsProcessed(total);
}

// A cycle of n states walking right over blanks: every step changes the state.
void BM_Chain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool shuffled = state.range(1) != 0;
  std::vector<TRule> rules;
  for (int i = 0; i < n; ++i) rules.push_back({Name("q", i), "", Name("q", (i + 1) % n), "", ">"});
  if (shuffled) {
    std::mt19937 rng(7);
    std::shuffle(rules.begin() + 1, rules.end(), rng);
  }
  TMachine m;
  m.SetRules(rules);
  Run(state, m, "q0");
}
BENCHMARK(BM_Chain)
    ->ArgsProduct({{10, 1000, 100000}, {0, 1}})
    ->ArgNames({"states", "shuffled"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// Back and forth between two "#" marks over `cells` cells, each holding "a" or each a
// symbol of its own; `idle` states that are never reached add rows of their own.
void BM_Bounce(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const bool distinct = state.range(1) != 0;
  const int idle = static_cast<int>(state.range(2));
  TMachine m;
  std::vector<TRule> rules{{"R", "#", "L", "#", "<"}, {"L", "#", "R", "#", ">"}};
  m.SetWorkCell(0, "#");
  m.SetWorkCell(cells + 1, "#");
  for (int i = 1; i <= cells; ++i) {
    const std::string s = distinct ? Name("s", i) : "a";
    m.SetWorkCell(i, s);
    if (distinct || i == 1) {
      rules.push_back({"R", s, "R", s, ">"});
      rules.push_back({"L", s, "L", s, "<"});
    }
  }
  for (int i = 0; i < idle; ++i) rules.push_back({Name("idle", i), "", Name("idle", i), "", "-"});
  m.SetRules(rules);
  Run(state, m, "R");
}
BENCHMARK(BM_Bounce)
    ->ArgsProduct({{10, 1000, 99997}, {0, 1}, {0}})
    ->Args({99997, 1, 10})
    ->Args({99997, 0, 10})
    ->ArgNames({"cells", "distinct", "idle"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// Runs of one to three cells of "a" and "b" between two marks: the case where applying
// a run at once cannot pay.
void BM_ShortRuns(benchmark::State& state) {
  constexpr int kCells = 10000;
  TMachine m;
  std::mt19937 rng(3);
  m.SetWorkCell(0, "#");
  m.SetWorkCell(kCells + 1, "#");
  int i = 1;
  bool a = true;
  while (i <= kCells) {
    const int run = 1 + static_cast<int>(rng() % static_cast<unsigned>(state.range(0)));
    for (int k = 0; k < run && i <= kCells; ++k) m.SetWorkCell(i++, a ? "a" : "b");
    a = !a;
  }
  m.SetRules({{"R", "a", "R", "a", ">"},
              {"R", "b", "R", "b", ">"},
              {"R", "#", "L", "#", "<"},
              {"L", "a", "L", "a", "<"},
              {"L", "b", "L", "b", "<"},
              {"L", "#", "R", "#", ">"}});
  Run(state, m, "R");
}
BENCHMARK(BM_ShortRuns)
    ->Arg(1)
    ->Arg(3)
    ->ArgNames({"longest"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// Runs that alternate with a change of state: a rule keeps its state for one to three
// cells, then another state takes over ("1" marks where).
void BM_AlternatingStates(benchmark::State& state) {
  constexpr int kCells = 10000;
  TMachine m;
  std::mt19937 rng(5);
  m.SetWorkCell(0, "#");
  m.SetWorkCell(kCells + 1, "#");
  for (int i = 1; i <= kCells; ++i) m.SetWorkCell(i, rng() % 3 == 0 ? "1" : "0");
  m.SetRules({{"A", "0", "A", "0", ">"},
              {"A", "1", "B", "1", ">"},
              {"B", "0", "B", "0", ">"},
              {"B", "1", "A", "1", ">"},
              {"A", "#", "C", "#", "<"},
              {"B", "#", "C", "#", "<"},
              {"C", "0", "C", "0", "<"},
              {"C", "1", "D", "1", "<"},
              {"D", "0", "D", "0", "<"},
              {"D", "1", "C", "1", "<"},
              {"C", "#", "A", "#", ">"},
              {"D", "#", "A", "#", ">"}});
  Run(state, m, "A");
}
BENCHMARK(BM_AlternatingStates)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
