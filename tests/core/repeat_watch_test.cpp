// The loop seen at the step it happens: on random small machines stepped one rule at a time,
// the first repeat is announced exactly at step μ + λ, with the μ and λ the engine's own check
// proves in a whole run; going back forgets what followed; a fast run stops the watch.
#include "core/repeat_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/run.h"

namespace nastro {
namespace {

using namespace std::chrono_literals;

std::vector<TRule> RandomRules(std::mt19937& random) {
  const std::vector<std::string> states = {"a", "b", "c"}, symbols = {"", "1"};
  const std::vector<std::string> moves = {">", "<", "-"};
  std::vector<TRule> rules;
  for (const std::string& s : states)
    for (const std::string& y : symbols)
      if (random() % 8 != 0)
        rules.push_back({s, y, states[random() % 3], symbols[random() % 2], moves[random() % 3]});
  return rules;
}

void OneStep(TMachine& m) {
  m.FFastMode = false;
  m.RunBurst(1s);
}

TEST(RepeatWatch, TheFirstRepeatIsAnnouncedAtItsStepWithTheEnginesMuAndLambda) {
  std::mt19937 random(3);
  int loops = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<TRule> rules = RandomRules(random);
    TMachine whole;
    whole.SetRules(rules);
    whole.SetCurrentState("a");
    const TRunResult expected = RunMachine(whole, {300, true});

    TMachine m;
    m.SetRules(rules);
    m.SetCurrentState("a");
    m.SetLoopCheck(true);
    TRepeatWatch watch;
    watch.Restart();
    watch.Observe(m);
    std::optional<TLoop> seen;
    while (!seen && m.Steps() < 300 && m.FindRule() >= 0) {
      OneStep(m);
      seen = watch.Observe(m);
      // Now and then back one step and forward again: the same steps are seen again.
      if (!seen && random() % 7 == 0 && m.Steps() > 1) {
        ASSERT_TRUE(m.StepBack());
        EXPECT_FALSE(watch.Observe(m));
        OneStep(m);
        seen = watch.Observe(m);
      }
    }
    if (expected.End != TRunEnd::Loop) {
      EXPECT_FALSE(seen);
      continue;
    }
    ++loops;
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Mu, expected.Mu);
    EXPECT_EQ(seen->Lambda, expected.Lambda);
    EXPECT_EQ(seen->ProvenAt, expected.Mu + expected.Lambda);
    EXPECT_EQ(m.Steps(), seen->ProvenAt);
  }
  EXPECT_GT(loops, 8);
}

TEST(RepeatWatch, AFastRunOrAJumpForwardStopsTheWatchUntilARestart) {
  TMachine m;
  m.SetRules({{"p", "", "q", "", "-"}, {"q", "", "p", "", "-"}});
  m.SetCurrentState("p");
  TRepeatWatch watch;
  watch.Restart();
  watch.Observe(m);
  m.FFastMode = true;
  m.RunBurst(1s, 5);
  EXPECT_FALSE(watch.Observe(m));
  EXPECT_FALSE(watch.Watching());
  OneStep(m);
  EXPECT_FALSE(watch.Observe(m));
  // A new reset point: the ping-pong repeats at step 2.
  m.SetCurrentState("q");
  m.SetCurrentState("p");
  watch.Restart();
  EXPECT_FALSE(watch.Observe(m));
  OneStep(m);
  EXPECT_FALSE(watch.Observe(m));
  OneStep(m);
  EXPECT_EQ(watch.Observe(m), (TLoop{0, 2, 2}));
}

}  // namespace
}  // namespace nastro
