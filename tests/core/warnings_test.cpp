// The warnings a student reads before running: each kind on a small program that shows it, and
// a random check of the shadowed rules against the engine's own choice of rule.
#include "core/warnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/machine.h"

namespace nastro {
namespace {

TEST(ProgramWarnings, EachKindOnAProgramThatShowsIt) {
  const std::vector<TRule> rules = {
      {"q0", "1", "q0", "1", ">"},  // 1
      {"q0", "", "q1", "", "<"},    // 2
      {"q0", "1", "q1", "0", ">"},  // 3: the same as 1, never applies
      {"q1", "1", "q1", "0", "R"},  // 4: "R" reads as stay
      {"z", "", "z", "1", ">"},     // 5: nothing leads to z
      {"z", "1", "q0", "1", ">"},   // 6: z again, named once
  };
  const std::vector<TWarning> got = ProgramWarnings(rules, "q0");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (TWarning{TWarningKind::Shadowed, 2, 0,
                              "la regola 3 non si applica mai: la regola 1, prima, ha lo stesso "
                              "stato «q0» e lo stesso simbolo «1»"}));
  EXPECT_EQ(got[1], (TWarning{TWarningKind::StrangeMove, 3, 0,
                              "la regola 4 ha il movimento «R»: si legge come «-», la testina "
                              "resta ferma"}));
  EXPECT_EQ(got[2], (TWarning{TWarningKind::Unreachable, 4, 0,
                              "lo stato «z» (la regola 5) non si raggiunge mai: nessuna regola vi "
                              "porta dallo stato iniziale «q0»"}));
  // The blank is written "_"; without an initial state no state counts as unreachable.
  const std::vector<TWarning> blank =
      ProgramWarnings({{"a", "", "b", "", ">"}, {"a", "", "a", "", "-"}}, "");
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_NE(blank[0].Text.find("simbolo «_»"), std::string::npos);
  EXPECT_TRUE(ProgramWarnings({}, "q0").empty());
}

// A rule is reported shadowed exactly when the engine, set on its state and symbol, picks
// another rule.
TEST(ProgramWarnings, ShadowedRulesAreTheOnesTheEngineNeverPicks) {
  std::mt19937 random(7);
  const std::vector<std::string> states = {"a", "b", "c"}, symbols = {"", "0", "1"};
  for (int round = 0; round < 50; ++round) {
    std::vector<TRule> rules;
    const int n = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < n; ++i)
      rules.push_back({states[random() % 3], symbols[random() % 3], states[random() % 3],
                       symbols[random() % 3], ">"});
    std::vector<bool> shadowed(rules.size(), false);
    for (const TWarning& w : ProgramWarnings(rules, "a"))
      if (w.Kind == TWarningKind::Shadowed) shadowed[static_cast<size_t>(w.Rule)] = true;
    TMachine m;
    m.SetRules(rules);
    for (size_t i = 0; i < rules.size(); ++i) {
      m.SetCurrentState(rules[i].CurState);
      m.SetWorkCell(0, rules[i].ReadSym);
      m.SetHeadPos(0);
      EXPECT_EQ(shadowed[i], m.FindRule() != static_cast<int32_t>(i)) << "round " << round;
    }
  }
}

// nastro-run shows the first warnings and counts the rest: a program of millions of repeated
// rules must not print (or hold) a line for each.
TEST(WarningLines, TheFirstOnesThenHowManyMore) {
  std::vector<TRule> rules;
  for (int i = 0; i < kMostWarningLines + 50; ++i) rules.push_back({"q0", "1", "q0", "1", ">"});
  rules.push_back({"q0", "", "q0", "", "R"});
  const std::string lines = WarningLines(rules, "  ");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), kMostWarningLines + 1);
  EXPECT_TRUE(lines.starts_with("  avviso: la regola 2 non si applica mai: la regola 1, prima"));
  EXPECT_TRUE(lines.ends_with("\n  avviso: e altri 50 avvisi, non mostrati\n")) << lines;
  const std::vector<TWarning> all = ProgramWarnings(rules, "q0");
  ASSERT_EQ(all.size(), static_cast<size_t>(kMostWarningLines + 50));
  EXPECT_EQ(all.back().Kind, TWarningKind::StrangeMove);
}

}  // namespace
}  // namespace nastro
