// Laying out the state diagram with Graphviz: a 50-rule program must take well under
// 100 ms (laid out on the window's thread), a 1,000-rule one under 3 s (in a child
// process: LayoutInChild adds the fork, the pipe and decoding the layout). Dense programs: nearly
// every rule joins a different pair of states (the worst case). Typical programs: most rules of a
// state walk over symbols (a loop), two per state lead on.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "diagram/graph.h"
#include "diagram/layout.h"
#include "diagram/worker.h"

namespace {

using namespace nastro;

// states × symbols rules; from state i on symbol k to state (i + 1 + 7k) mod states.
std::vector<TRule> Program(int states, int symbols) {
  std::vector<TRule> rules;
  for (int i = 0; i < states; ++i)
    for (int k = 0; k < symbols; ++k)
      rules.push_back({"q" + std::to_string(i), k == 0 ? "" : "s" + std::to_string(k),
                       "q" + std::to_string((i + 1 + 7 * k) % states), "s" + std::to_string(k),
                       k % 2 == 0 ? ">" : "<"});
  return rules;
}

// states × symbols rules; all but the last two symbols loop, then one to the next state
// and one further away.
std::vector<TRule> TypicalProgram(int states, int symbols) {
  std::vector<TRule> rules;
  for (int i = 0; i < states; ++i)
    for (int k = 0; k < symbols; ++k) {
      const int next = k < symbols - 2    ? i
                       : k == symbols - 2 ? (i + 1) % states
                                          : (7 * i + 3) % states;
      rules.push_back({"q" + std::to_string(i), k == 0 ? "" : "s" + std::to_string(k),
                       "q" + std::to_string(next), "s" + std::to_string(k),
                       k % 2 == 0 ? ">" : "<"});
    }
  return rules;
}

void Layout(benchmark::State& state, int states, int symbols, bool dense) {
  const std::vector<TRule> rules =
      dense ? Program(states, symbols) : TypicalProgram(states, symbols);
  for (auto _ : state) {
    const diagram::TDiagramGraph graph = diagram::BuildDiagramGraph(rules, "q0");
    benchmark::DoNotOptimize(diagram::LayoutDiagram(graph));
  }
  state.counters["rules"] = static_cast<double>(rules.size());
}

void LayoutInChild(benchmark::State& state, int states, int symbols) {
  const std::vector<TRule> rules = Program(states, symbols);
  diagram::TLayoutWorker worker;
  for (auto _ : state) {
    worker.Submit(diagram::BuildDiagramGraph(rules, "q0"));
    worker.WaitIdle();
    benchmark::DoNotOptimize(worker.Take());
  }
  state.counters["rules"] = static_cast<double>(rules.size());
}

BENCHMARK_CAPTURE(Layout, dense50, 10, 5, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Layout, typical50, 5, 10, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Layout, typical1000, 100, 10, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(Layout, dense1000, 100, 10, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(LayoutInChild, dense50, 10, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LayoutInChild, dense1000, 100, 10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
