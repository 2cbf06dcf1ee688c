// Stopping points: a burst ends before a marked rule, in every kind of run, without changing
// what the machine computes; checked against the same machine run without marks.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "core/machine.h"

namespace nastro {
namespace {

using namespace std::chrono_literals;

// Runs in fast mode, passing every stopping point met, and answers the steps at which a burst
// stopped; the rule about to apply there must be a marked one.
std::vector<int64_t> RunThroughStops(TMachine& m, const std::vector<bool>& marked, int64_t most) {
  std::vector<int64_t> stops;
  m.FFastMode = true;
  while (m.Steps() < most) {
    const TBurstResult r = m.RunBurst(1s, most - m.Steps());
    if (r.End == TBurstEnd::StopPoint) {
      stops.push_back(m.Steps());
      const int32_t rule = m.FindRule();
      EXPECT_TRUE(rule >= 0 && marked[static_cast<size_t>(rule)]) << "step " << m.Steps();
      m.PassStopPoint();
      continue;
    }
    if (r.End == TBurstEnd::NoRule || r.End == TBurstEnd::Loop) break;
  }
  return stops;
}

TEST(StopPoints, EveryRunStopsBeforeAMarkedRuleAndComputesTheSame) {
  // Binary counter: carries (a travel of "1" to "0" leftwards) and walks right over 0s and 1s,
  // which a travel sweep would otherwise apply at once.
  const std::vector<TRule> counter = {
      {"r", "0", "r", "0", ">"}, {"r", "1", "r", "1", ">"}, {"r", "", "c", "", "<"},
      {"c", "1", "c", "0", "<"}, {"c", "0", "r", "1", ">"}, {"c", "", "r", "1", ">"},
  };
  TMachine plain, marked;
  for (TMachine* m : {&plain, &marked}) {
    m->SetRules(counter);
    m->SetCurrentState("r");
  }
  // Stop before walking right over a 1 (inside a travel) and before each final carry.
  const std::vector<bool> stops = {false, true, false, false, true, false};
  marked.SetStopRules(stops);
  plain.FFastMode = true;
  plain.RunBurst(1s, 3000);
  const std::vector<int64_t> at = RunThroughStops(marked, stops, 3000);
  EXPECT_GT(at.size(), 100u);
  EXPECT_EQ(marked.Steps(), 3000);
  EXPECT_EQ(marked.CurrentState(), plain.CurrentState());
  EXPECT_EQ(marked.HeadPos(), plain.HeadPos());
  for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(marked.WorkCell(i), plain.WorkCell(i)) << i;
  // Each stop is exactly where the plain machine, stepped one rule at a time, is about to
  // apply a marked rule: none is missed, none is made up.
  TMachine single;
  single.SetRules(counter);
  single.SetCurrentState("r");
  std::vector<int64_t> expected;
  for (int64_t step = 0; step < 3000; ++step) {
    const int32_t rule = single.FindRule();
    if (rule >= 0 && stops[static_cast<size_t>(rule)]) expected.push_back(step);
    single.FFastMode = false;
    single.RunBurst(1s);
  }
  EXPECT_EQ(at, expected);

  // One step at a time (a timed run): the step before a marked rule ends there too, unless
  // passed; unmarked, the rule applies as always.
  marked.SetStopRules({});
  marked.SetCurrentState("c");  // a new reset point
  marked.SetWorkCell(0, "1");
  marked.SetCurrentState("r");
  marked.SetHeadPos(0);
  marked.SetStopRules({false, true, false, false, false, false});
  marked.FFastMode = false;
  EXPECT_EQ(marked.RunBurst(1s).End, TBurstEnd::StopPoint);
  EXPECT_EQ(marked.Steps(), 0);
  marked.PassStopPoint();
  EXPECT_EQ(marked.RunBurst(1s).End, TBurstEnd::FastModeOff);
  EXPECT_EQ(marked.Steps(), 1);
  marked.SetStopRules({});
  EXPECT_NE(marked.RunBurst(1s).End, TBurstEnd::StopPoint);
}

TEST(StopPoints, RandomProgramsMatchStepByStep) {
  std::mt19937 random(5);
  const std::vector<std::string> states = {"a", "b"}, symbols = {"", "0", "1"};
  const std::vector<std::string> moves = {">", "<", "-"};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<TRule> rules;
    std::vector<bool> stops;
    for (const std::string& s : states)
      for (const std::string& y : symbols) {
        // Rules that keep their state and move make sweeps; some of them marked.
        const bool keep = random() % 2;
        rules.push_back(
            {s, y, keep ? s : states[random() % 2], symbols[random() % 3], moves[random() % 2]});
        stops.push_back(random() % 4 == 0);
      }
    TMachine m, single;
    for (TMachine* x : {&m, &single}) {
      x->SetRules(rules);
      x->SetCurrentState("a");
    }
    m.SetStopRules(stops);
    const std::vector<int64_t> at = RunThroughStops(m, stops, 500);
    std::vector<int64_t> expected;
    for (int64_t step = 0; step < m.Steps(); ++step) {
      const int32_t rule = single.FindRule();
      if (rule < 0) break;
      if (stops[static_cast<size_t>(rule)]) expected.push_back(step);
      single.FFastMode = false;
      single.RunBurst(1s);
    }
    EXPECT_EQ(at, expected);
    EXPECT_EQ(m.CurrentState(), single.CurrentState());
    EXPECT_EQ(m.HeadPos(), single.HeadPos());
  }
}

}  // namespace
}  // namespace nastro
