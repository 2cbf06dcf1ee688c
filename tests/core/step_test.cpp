/*
 * Checks TMachine's stepping and bursts: which rule a step picks, how the head moves and wraps on
 * the 99,999-cell tape, and why RunBurst stops (no rule, slow mode, time, step limit). Load sets
 * the rules, state "A" and the head. Step clears FFastMode, so RunBurst does one step and reports
 * FastModeOff. Burst sets the flag and caps the steps. Ends turns each result into "End/steps" so
 * expectations stay short. The last tests build random programs and compare fast bursts with
 * ReferenceStep, checking state, head and every cell.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "core/machine.h"

namespace nastro {
namespace {

// A numbered name; built by appending, which GCC 12 does not misreport under -Wrestrict.
std::string Name(const char* prefix, int64_t n) {
  // Name("q", 12) yields "q12"; the large and random programs use it for state and symbol names.
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

using namespace std::chrono_literals;
using Rules = std::vector<TRule>;

// A machine in state "A" with the given program and the head on `head`.
void Load(TMachine& m, Rules rules, int32_t head = 0) {
  m.SetRules(std::move(rules));
  m.SetCurrentState("A");
  m.SetHeadPos(head);
}

// With FFastMode off, RunBurst applies at most one rule and ends with FastModeOff, or with NoRule
// when none matches, whatever time is left.
TBurstResult Step(TMachine& m) {
  m.FFastMode = false;
  return m.RunBurst(1s);
}

// With FFastMode on, the burst runs until no rule matches, maxSteps steps are done or 10 s pass;
// the long budget keeps TimeUp out of these tests.
TBurstResult Burst(TMachine& m, int64_t maxSteps) {
  m.FFastMode = true;
  return m.RunBurst(10s, maxSteps);
}

// Walks right forever, writing "1".
const Rules kEndlessRight{{"A", "", "A", "1", ">"}, {"A", "1", "A", "1", ">"}};

// The names are indexed by TBurstEnd's integer value, so the array must follow the enum's order; a
// burst stopped at its cap after 3 steps reads "StepLimit/3".
std::string Ends(const TBurstResult& r) {
  static const char* names[] = {"NoRule", "FastModeOff", "TimeUp", "StepLimit"};
  return std::string(names[static_cast<int>(r.End)]) + "/" + std::to_string(r.Steps);
}

TEST(Step, FirstMatchingRuleWins) {
  TMachine m;
  // Rule 0 wants "1" but cell 0 is blank, while rules 1 and 2 both match; FindRule answers the
  // lower index, 1, so B and "x" win over C and "y".
  Load(m, {{"A", "1", "D", "z", "-"}, {"A", "", "B", "x", "-"}, {"A", "", "C", "y", "-"}});
  EXPECT_EQ(m.FindRule(), 1);
  EXPECT_EQ(Ends(Step(m)), "FastModeOff/1");
  EXPECT_EQ(m.CurrentState(), "B");
  EXPECT_EQ(m.WorkCell(0), "x");
}

TEST(Step, MoveOnlyOnTheTwoArrows) {
  // Only the exact strings ">" and "<" move the head by one from 5. "-", empty, doubled, a letter
  // or a leading space leave it on 5, yet the write and the state change still happen.
  const struct {
    const char* Move;
    int32_t Head;
  } cases[] = {{">", 6}, {"<", 4}, {"-", 5}, {"", 5}, {">>", 5}, {"R", 5}, {" >", 5}};
  for (const auto& c : cases) {
    TMachine m;
    Load(m, {{"A", "", "B", "w", c.Move}}, 5);
    Step(m);
    EXPECT_EQ(m.HeadPos(), c.Head) << "move '" << c.Move << "'";
    EXPECT_EQ(m.WorkCell(5), "w");
    EXPECT_EQ(m.CurrentState(), "B");
  }
}

TEST(Step, HeadWrapsAtBothEnds) {
  for (bool fast : {false, true}) {
    TMachine m;
    // From the last cell, 99998, a right move lands on 0, and from 0 a left move lands on 99998,
    // in slow and in fast mode alike.
    Load(m, {{"A", "", "A", "r", ">"}}, 99998);
    fast ? Burst(m, 1) : Step(m);
    EXPECT_EQ(m.HeadPos(), 0) << fast;
    EXPECT_EQ(m.WorkCell(99998), "r");
    Load(m, {{"A", "", "A", "l", "<"}}, 0);
    fast ? Burst(m, 1) : Step(m);
    EXPECT_EQ(m.HeadPos(), 99998) << fast;
    EXPECT_EQ(m.WorkCell(0), "l");
  }
}

TEST(Step, BurstsCrossTheEndsOfTheTape) {
  const struct {
    Rules Program;
    int32_t Start, End;
  } cases[] = {
      {kEndlessRight, 99990, 99991},
      {{{"A", "", "A", "1", "<"}, {"A", "1", "A", "1", "<"}}, 5, 4},
  };
  for (const auto& c : cases) {
    TMachine m;
    Load(m, c.Program, c.Start);
    // TapeLength + 1 = 100000 steps: right from 99990 gives (99990 + 100000) mod 99999 = 99991,
    // and left from 5 gives 4. Every cell is passed on the way round, so every one holds "1".
    EXPECT_EQ(Ends(Burst(m, TapeLength + 1)), "StepLimit/100000");
    EXPECT_EQ(m.HeadPos(), c.End);
    for (int32_t i = 0; i < TapeLength; ++i) ASSERT_EQ(m.WorkCell(i), "1") << i;
  }
}

TEST(Step, EmptyProgramHaltsAtOnce) {
  TMachine m;
  m.SetCurrentState("A");
  m.SetHeadPos(9);
  // With no rules nothing matches, so both modes stop before any step and leave state and head as
  // they were.
  EXPECT_EQ(m.FindRule(), -1);
  EXPECT_EQ(Ends(Step(m)), "NoRule/0");
  EXPECT_EQ(Ends(Burst(m, 100)), "NoRule/0");
  EXPECT_EQ(m.CurrentState(), "A");
  EXPECT_EQ(m.HeadPos(), 9);
}

TEST(Step, MatchingIsExactByteEquality) {
  // Matching compares state and symbol bytes exactly: a lower-case state, a trailing space, an
  // empty state, or a cell holding " " or "1" finds no rule.
  const struct {
    const char* State;
    const char* Cell;
    bool Matches;
  } cases[] = {{"A", "", true},   {"a", "", false}, {"A ", "", false},
               {"A", "1", false}, {"", "", false},  {"A", " ", false}};
  for (const auto& c : cases) {
    TMachine m;
    Load(m, {{"A", "", "B", "x", "-"}});
    m.SetCurrentState(c.State);
    m.SetWorkCell(0, c.Cell);
    EXPECT_EQ(m.FindRule(), c.Matches ? 0 : -1) << "'" << c.State << "' '" << c.Cell << "'";
    EXPECT_EQ(Ends(Step(m)), c.Matches ? "FastModeOff/1" : "NoRule/0")
        << "'" << c.State << "' '" << c.Cell << "'";
  }
}

TEST(Burst, Endings) {
  const Rules threeSteps{
      {"A", "", "B", "1", ">"}, {"B", "", "C", "1", ">"}, {"C", "", "D", "1", ">"}};
  // ZeroLimit ends with StepLimit/0 before any step. In slow mode FastModeOff is reported after
  // one step even when a cap of 1 is reached at the same moment, and NoRule comes first when
  // nothing matches.
  const struct {
    const char* Name;
    Rules Program;
    bool Fast;
    int64_t MaxSteps;
    const char* Ends;
  } cases[] = {
      {"RunsOutOfRules", threeSteps, true, 1000, "NoRule/3"},
      {"LimitBeforeHalt", threeSteps, true, 3, "StepLimit/3"},
      {"Limit", kEndlessRight, true, 10, "StepLimit/10"},
      {"ZeroLimit", kEndlessRight, true, 0, "StepLimit/0"},
      {"SlowModeOneStep", kEndlessRight, false, 1000, "FastModeOff/1"},
      {"SlowModeBeatsLimit", kEndlessRight, false, 1, "FastModeOff/1"},
      {"SlowModeNoRule", {}, false, 1000, "NoRule/0"},
  };
  for (const auto& c : cases) {
    TMachine m;
    Load(m, c.Program);
    m.FFastMode = c.Fast;
    EXPECT_EQ(Ends(m.RunBurst(10s, c.MaxSteps)), c.Ends) << c.Name;
  }
}

TEST(Burst, TimeUpOnAnEndlessMachine) {
  TMachine m;
  Load(m, kEndlessRight);
  m.FFastMode = true;
  // A 1 ms budget ends an endless burst with TimeUp. The head started on 0 and moved right on each
  // step, so it sits at TapeIndex(r.Steps), and the flag stays set.
  const TBurstResult r = m.RunBurst(1ms);
  EXPECT_EQ(r.End, TBurstEnd::TimeUp);
  EXPECT_GT(r.Steps, 0);
  EXPECT_EQ(m.HeadPos(), TapeIndex(r.Steps));
  EXPECT_TRUE(m.FFastMode);
}

TEST(Burst, NextCallGoesOnWhereTheLastStopped) {
  TMachine m;
  Load(m, {{"A", "", "B", "1", ">"}, {"B", "", "C", "1", ">"}, {"C", "", "D", "1", ">"}});
  // After two of the three rules the machine is in C on cell 2. The next burst applies only C's
  // rule and stops in D after one step, and a further burst does nothing.
  EXPECT_EQ(Ends(Burst(m, 2)), "StepLimit/2");
  EXPECT_EQ(m.CurrentState(), "C");
  EXPECT_EQ(m.HeadPos(), 2);
  EXPECT_EQ(Ends(Burst(m, 2)), "NoRule/1");
  EXPECT_EQ(m.CurrentState(), "D");
  EXPECT_EQ(Ends(Burst(m, 2)), "NoRule/0");
}

// The four-state champion: 107 steps, 13 ones, halting in H.
TEST(Burst, RunsABusyBeaverToItsHalt) {
  TMachine m;
  Load(m, {{"A", "", "B", "1", ">"},
           {"A", "1", "B", "1", "<"},
           {"B", "", "A", "1", "<"},
           {"B", "1", "C", "", "<"},
           {"C", "", "H", "1", ">"},
           {"C", "1", "D", "1", "<"},
           {"D", "", "D", "1", ">"},
           {"D", "1", "A", "", ">"}});
  // State H has no rules, so the halt shows as NoRule after exactly 107 steps.
  EXPECT_EQ(Ends(Burst(m, 1000)), "NoRule/107");
  EXPECT_EQ(m.CurrentState(), "H");
  int ones = 0;
  for (int32_t i = 0; i < TapeLength; ++i) ones += m.WorkCell(i) == "1";
  EXPECT_EQ(ones, 13);
}

// Between two calls the window may change anything; each call must see it.
TEST(Burst, FollowsChangesBetweenCalls) {
  TMachine m;
  Load(m, kEndlessRight);
  EXPECT_EQ(Ends(Burst(m, 3)), "StepLimit/3");

  // After three steps right the head is on blank cell 3, so the new A rule writes "2" there and
  // moves left into B.
  m.SetRules({{"A", "", "B", "2", "<"}, {"B", "1", "A", "3", "-"}});
  EXPECT_EQ(Ends(Step(m)), "FastModeOff/1");
  EXPECT_EQ(m.WorkCell(3), "2");
  EXPECT_EQ(m.HeadPos(), 2);
  EXPECT_EQ(m.CurrentState(), "B");

  m.SetCurrentState("A");
  m.SetHeadPos(50);
  EXPECT_EQ(Ends(Step(m)), "FastModeOff/1");
  EXPECT_EQ(m.WorkCell(50), "2");
  EXPECT_EQ(m.HeadPos(), 49);

  // B has a rule only for "1", so "zz" stops the burst at once. With "1", B writes "3" in place
  // and returns to A, which has no rule for "3": one step.
  m.SetWorkCell(49, "zz");  // a symbol no rule reads, new to the machine
  EXPECT_EQ(Ends(Burst(m, 10)), "NoRule/0");
  m.SetWorkCell(49, "1");
  EXPECT_EQ(Ends(Burst(m, 10)), "NoRule/1");
  EXPECT_EQ(m.WorkCell(49), "3");

  // Two steps: A reads "3", writes "zz" and stays; then B reads "zz", blanks it and moves right to
  // 50 in Z, which has no rules.
  m.SetRules({{"A", "3", "B", "zz", "-"}, {"B", "zz", "Z", "", ">"}});
  EXPECT_EQ(Ends(Burst(m, 10)), "NoRule/2");
  EXPECT_EQ(m.CurrentState(), "Z");
  EXPECT_EQ(m.WorkCell(49), "");
  EXPECT_EQ(m.HeadPos(), 50);

  m.SetRules({});
  m.SetCurrentState("A");
  EXPECT_EQ(Ends(Burst(m, 10)), "NoRule/0");
}

TEST(Burst, FollowsTheFastModeFlagAndAReset) {
  TMachine m;
  Load(m, kEndlessRight);
  m.SetInputCell(0, "a");
  // Each RunBurst call reads FFastMode afresh: the same program hits the step limit in fast mode
  // and stops after one step in slow mode.
  m.FFastMode = true;
  EXPECT_EQ(m.RunBurst(10s, 5).End, TBurstEnd::StepLimit);
  m.FFastMode = false;
  EXPECT_EQ(Ends(m.RunBurst(10s, 5)), "FastModeOff/1");
  // ResetTape copies the input tape onto the work tape and puts the head on 0 but keeps state A,
  // so cell 0 now holds "a", which no rule reads.
  m.ResetTape();
  EXPECT_EQ(m.WorkCell(0), "a");
  EXPECT_EQ(m.WorkCell(1), "");
  EXPECT_EQ(Ends(Step(m)), "NoRule/0");  // no rule reads "a"
  // With "1" on the input, the reset tape lets the endless program run its full 4 steps.
  m.SetInputCell(0, "1");
  m.ResetTape();
  EXPECT_EQ(Ends(Burst(m, 4)), "StepLimit/4");
  EXPECT_EQ(m.HeadPos(), 4);
}

TEST(Burst, UnchangedRulesKeepWorking) {
  TMachine m;
  Load(m, kEndlessRight);
  for (int i = 0; i < 3; ++i) {
    // Setting the same rules again before each step leaves stepping unchanged, so three steps end
    // with the head on 3.
    m.SetRules(kEndlessRight);
    EXPECT_EQ(Ends(Step(m)), "FastModeOff/1");
  }
  EXPECT_EQ(m.HeadPos(), 3);
}

// Many states times many symbols: too large for a dense table.
TEST(Burst, LargeProgramStillRuns) {
  constexpr int kStates = 1200;
  Rules rules;
  for (int i = 0; i < kStates; ++i) {
    const std::string q = Name("q", i), next = Name("q", i + 1);
    // State q_i on a blank writes s_i and moves right into q_{i+1}; the rule for q_i reading s_i
    // fires only back on a written cell. The run stops in q1200, which has no rules, after 1200
    // steps.
    rules.push_back({q, "", next, Name("s", i), ">"});
    rules.push_back({q, "", "lost", "x", "<"});  // never applies: shadowed by the one above
    rules.push_back({q, Name("s", i), q, "y", "-"});
  }
  TMachine m;
  m.SetRules(rules);
  m.SetCurrentState("q0");
  EXPECT_EQ(Ends(Burst(m, 1'000'000)), "NoRule/1200");
  EXPECT_EQ(m.CurrentState(), "q1200");
  EXPECT_EQ(m.HeadPos(), kStates);
  for (int i = 0; i < kStates; ++i) ASSERT_EQ(m.WorkCell(i), Name("s", i));
  // Cell 7 holds s7, so q7 there takes its third rule: it writes "y" and stays.
  m.SetCurrentState("q7");
  m.SetHeadPos(7);
  EXPECT_EQ(Ends(Step(m)), "FastModeOff/1");
  EXPECT_EQ(m.WorkCell(7), "y");
}

// One step done the plain way: the rule FindRule names, applied through the setters.
bool ReferenceStep(TMachine& m) {
  // Goes through FindRule's index into Rules(), so any mismatch with a burst lies in the rule
  // chosen or in how that rule is applied.
  const int32_t i = m.FindRule();
  if (i < 0) return false;
  const TRule r = m.Rules()[i];
  m.SetCurrentState(r.NextState);
  m.SetWorkCell(m.HeadPos(), r.WriteSym);
  // Any move other than the exact arrows leaves the head in place, as in MoveOnlyOnTheTwoArrows.
  if (r.Move == ">") m.SetHeadPos(TapeRight(m.HeadPos()));
  if (r.Move == "<") m.SetHeadPos(TapeLeft(m.HeadPos()));
  return true;
}

// Random programs run near the ends of the tape, compared with the plain stepping. With
// keepState, half the rules keep their state, each state running one way and turning back
// when it hands over (runs in one state, as in a walk or a carry).
void CheckAgainstReference(int states, int extraSymbols, uint32_t seed, bool keepState = false) {
  // One generator drives the program, the symbols and the burst sizes, so a seed reproduces the
  // whole run.
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  const std::vector<std::string> symbols{"", "1", "x"};
  const char* moves[] = {">", "<", "-", ">", "<"};
  Rules rules;
  std::vector<int> ways(states + 1);
  for (int& way : ways) way = pick(2);
  for (int i = 0; i < states * 3; ++i) {
    const int state = pick(states);
    // next may be q{states}, which has no rules, so some runs halt; with keepState, about half the
    // rules stay in their own state.
    const int next = keepState && pick(2) == 0 ? state : pick(states + 1);
    const char* move = moves[pick(5)];
    // The test picks ">" when (next == state) equals (ways[state] == 0), else "<". Way 0 keeping
    // its state gives true == true, ">". Way 1 keeping its state gives true == false, "<", and
    // handing over gives ">".
    if (keepState) move = moves[(next == state) == (ways[state] == 0) ? 0 : 1];
    rules.push_back({Name("q", state), symbols[pick(3)], Name("q", next), symbols[pick(3)], move});
  }
  TMachine fast, plain;
  for (TMachine* m : {&fast, &plain}) {
    m->SetRules(rules);
    m->SetCurrentState(rules[0].CurState);
    // The head starts three cells before the end, so most runs cross the wrap from 99998 to 0.
    m->SetHeadPos(TapeLength - 3);
    // Distinct symbols e0, e1, ... from cell 40000 on give the machine many symbols that no rule
    // reads.
    for (int s = 0; s < extraSymbols; ++s) m->SetWorkCell(40000 + s, Name("e", s));
  }
  // Up to 200 bursts of 1 to 50 steps. The plain machine takes as many steps as the burst reports,
  // then both must agree on state and head.
  for (int burst = 0; burst < 200; ++burst) {
    const TBurstResult r = Burst(fast, 1 + pick(50));
    int64_t steps = 0;
    while (steps < r.Steps && ReferenceStep(plain)) ++steps;
    ASSERT_EQ(steps, r.Steps) << "seed " << seed << " burst " << burst;
    ASSERT_EQ(fast.CurrentState(), plain.CurrentState()) << "seed " << seed;
    ASSERT_EQ(fast.HeadPos(), plain.HeadPos()) << "seed " << seed;
    // A NoRule end must mean the plain machine finds no rule either.
    if (r.End == TBurstEnd::NoRule) {
      ASSERT_FALSE(ReferenceStep(plain));
      break;
    }
  }
  // The whole tape is compared once, at the end.
  for (int32_t i = 0; i < TapeLength; ++i) ASSERT_EQ(fast.WorkCell(i), plain.WorkCell(i)) << i;
}

TEST(Burst, AgreesWithPlainSteppingOnRandomPrograms) {
  // Seeds 1 to 40, each run with free moves and with keepState's one-way runs.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    CheckAgainstReference(4, 0, seed);
    CheckAgainstReference(4, 0, seed, true);
  }
}

TEST(Burst, AgreesWithPlainSteppingOnALargeTable) {
  // 1000 states with 1100 extra symbols on the tape.
  for (uint32_t seed = 1; seed <= 3; ++seed) CheckAgainstReference(1000, 1100, seed);
}

// Too many states x symbols for full rows: a row per state over the symbols it reads
// (symbols "1" and "x" lie after the tape's 1,000 others), and, with the symbols each
// state reads 3,000 apart in 2,000 states, a lookup per step.
TEST(Burst, AgreesWithPlainSteppingBeyondFullRows) {
  for (uint32_t seed = 1; seed <= 2; ++seed) {
    CheckAgainstReference(2500, 1000, seed);
    CheckAgainstReference(2000, 3000, seed);
  }
}

}  // namespace
}  // namespace nastro
