// The engine's sweeps, its loop check and its history, each judged against a plain
// stepper that applies one rule at a time on a tape of strings.
#include "core/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/machine.h"

namespace nastro {
namespace {

using namespace std::chrono_literals;
using Rules = std::vector<TRule>;

std::string Name(const char* prefix, int64_t n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

// The machine done the plain way: the first matching rule, one step at a time.
struct TPlain {
  Rules Program;
  std::map<int32_t, std::string> Cells;  // the non-blank cells
  std::string State;
  int32_t Head = 0;
  // The head counted without wrapping round, and the least and most it has been.
  int64_t Unwrapped = 0, Least = 0, Most = 0;

  std::vector<bool> Used;  // by rule index: applied since the start

  std::string Cell(int32_t i) const {
    const auto it = Cells.find(i);
    return it == Cells.end() ? "" : it->second;
  }
  bool Step() {
    const std::string read = Cell(Head);
    for (size_t i = 0; i < Program.size(); ++i) {
      const TRule& r = Program[i];
      if (r.CurState != State || r.ReadSym != read) continue;
      Used.resize(Program.size());
      Used[i] = true;
      State = r.NextState;
      if (r.WriteSym.empty())
        Cells.erase(Head);
      else
        Cells[Head] = r.WriteSym;
      if (r.Move == ">") Head = TapeRight(Head), ++Unwrapped;
      if (r.Move == "<") Head = TapeLeft(Head), --Unwrapped;
      Least = std::min(Least, Unwrapped);
      Most = std::max(Most, Unwrapped);
      return true;
    }
    return false;
  }
  bool WentRound() const { return Most - Least >= TapeLength - 1; }
  // The whole configuration as one string.
  std::string Key() const {
    std::string k = State + '\n' + std::to_string(Head) + '\n';
    for (const auto& [i, s] : Cells) k += std::to_string(i) + '=' + s + ' ';
    return k;
  }
};

// The plain stepper run for up to `most` steps, recording every configuration: where it
// halts, or the first configuration seen twice (mu, lambda).
struct TPlainRun {
  int64_t HaltAt = -1, Mu = -1, Lambda = -1;
  std::vector<TPlain> Configs;  // if kept: the configuration of every step up to the end
};
TPlainRun RunPlain(TPlain plain, int64_t most, bool keepConfigs) {
  TPlainRun run;
  std::unordered_map<std::string, int64_t> seen;
  for (int64_t t = 0;; ++t) {
    if (keepConfigs) run.Configs.push_back(plain);
    const auto [it, added] = seen.emplace(plain.Key(), t);
    if (!added) {
      run.Mu = it->second;
      run.Lambda = t - it->second;
      return run;
    }
    if (t == most) return run;
    if (!plain.Step()) {
      run.HaltAt = t;
      return run;
    }
  }
}

::testing::AssertionResult SameConfiguration(const TMachine& m, const TPlain& p) {
  if (m.CurrentState() != p.State)
    return ::testing::AssertionFailure() << "state " << m.CurrentState() << " / " << p.State;
  if (m.HeadPos() != p.Head)
    return ::testing::AssertionFailure() << "head " << m.HeadPos() << " / " << p.Head;
  size_t filled = 0;
  for (int32_t i = 0; i < TapeLength; ++i) {
    const std::string& cell = m.WorkCell(i);
    if (cell.empty()) continue;
    ++filled;
    if (cell != p.Cell(i))
      return ::testing::AssertionFailure() << "cell " << i << ": " << cell << " / " << p.Cell(i);
  }
  if (filled != p.Cells.size())
    return ::testing::AssertionFailure() << filled << " cells filled / " << p.Cells.size();
  return ::testing::AssertionSuccess();
}

void Load(TMachine& m, const TPlain& p, bool sweeps = true, bool travel = true) {
  m.SetSweeps(sweeps);
  m.SetTravelSweeps(travel);
  m.SetRules(p.Program);
  m.ClearWorkTape();
  for (const auto& [i, s] : p.Cells) m.SetWorkCell(i, s);
  m.SetCurrentState(p.State);
  m.SetHeadPos(p.Head);
  m.RestartHistory();
}

// A random program over a few states and symbols; some rules keep their state and move,
// so that runs of one rule (sweeps) are common.
Rules RandomProgram(std::mt19937& rng, int states) {
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  const std::vector<std::string> symbols{"", "1", "x"};
  const char* moves[] = {">", "<", "-", ">", "<"};
  Rules rules;
  for (int i = 0; i < states * 3; ++i) {
    const std::string q = Name("q", pick(states));
    const bool keep = pick(3) == 0;
    rules.push_back({q, symbols[pick(3)], keep ? q : Name("q", pick(states + 1)), symbols[pick(3)],
                     moves[pick(5)]});
  }
  return rules;
}

TPlain RandomStart(std::mt19937& rng, const Rules& rules) {
  TPlain p;
  p.Program = rules;
  p.State = rules[0].CurState;
  p.Head = rng() % 2 ? TapeLength - 2 - static_cast<int32_t>(rng() % 5) : 2;
  for (int i = 0; i < 6; ++i)
    if (rng() % 2) p.Cells[TapeIndex(p.Head + static_cast<int>(rng() % 9) - 4)] = "1";
  return p;
}

// --- Sweeps ------------------------------------------------------------------------

// A run of one repeated rule, applied in one go, ends exactly where stepping ends.
TEST(Sweep, EdgeCases) {
  const Rules fillRight{{"A", "", "A", "1", ">"}};
  const Rules overLeft{{"A", "", "A", "", "<"}};
  const Rules untilX{{"A", "1", "A", "2", ">"}, {"A", "x", "B", "x", "<"}};
  const struct {
    const char* Name;
    Rules Program;
    int32_t Head;
    std::map<int32_t, std::string> Cells;
    int64_t MaxSteps;
    const char* Ends;
  } cases[] = {
      {"LimitMidway", fillRight, 10, {}, 500, "StepLimit/500"},
      {"WrapsAt99998To0", fillRight, 99990, {}, 20, "StepLimit/20"},
      {"WrapsAt0To99998", overLeft, 3, {}, 9, "StepLimit/9"},
      {"TheWholeTape", fillRight, 5, {}, TapeLength, "StepLimit/99999"},
      {"TheWholeTapeThenHalts", fillRight, 5, {}, 3 * TapeLength, "NoRule/99999"},
      {"RoundAndRound", overLeft, 5, {}, 3 * TapeLength + 7, "StepLimit/300004"},
      {"StopsAtAnotherSymbol",
       untilX,
       99997,
       {{99997, "1"}, {99998, "1"}, {0, "1"}, {1, "1"}, {2, "x"}},
       100,
       "NoRule/5"},
      {"RunOfOne", untilX, 0, {{0, "1"}, {1, "x"}}, 100, "NoRule/2"},
      {"LimitWhereTheRunEnds", untilX, 0, {{0, "1"}, {1, "1"}, {2, "x"}}, 2, "StepLimit/2"},
  };
  for (const auto& c : cases) {
    TPlain plain;
    plain.Program = c.Program;
    plain.State = "A";
    plain.Head = c.Head;
    plain.Cells = c.Cells;
    for (bool sweeps : {true, false}) {
      TMachine m;
      Load(m, plain, sweeps);
      m.FFastMode = true;
      const TBurstResult r = m.RunBurst(10s, c.MaxSteps);
      static const char* names[] = {"NoRule", "FastModeOff", "TimeUp", "StepLimit", "Loop"};
      EXPECT_EQ(std::string(names[static_cast<int>(r.End)]) + "/" + std::to_string(r.Steps), c.Ends)
          << c.Name << " sweeps " << sweeps;
      TPlain p = plain;
      for (int64_t i = 0; i < r.Steps; ++i) ASSERT_TRUE(p.Step()) << c.Name;
      EXPECT_TRUE(SameConfiguration(m, p)) << c.Name << " sweeps " << sweeps;
      EXPECT_EQ(m.Steps(), r.Steps) << c.Name;
    }
  }
}

// Slices of no time at all end after the first piece of work: every burst, wherever it
// ends, leaves exactly the configuration of its step count.
TEST(Sweep, EndsExactlyAtTheSlice) {
  TPlain plain;
  plain.Program = {{"A", "", "A", "1", ">"},
                   {"A", "1", "B", "1", "<"},
                   {"B", "1", "B", "", "<"},
                   {"B", "", "A", "1", ">"}};
  plain.State = "A";
  TMachine m;
  Load(m, plain);
  m.FFastMode = true;
  int64_t total = 0;
  for (int i = 0; i < 12; ++i) {
    const TBurstResult r = m.RunBurst(0s, 5'000'000);
    ASSERT_NE(r.End, TBurstEnd::NoRule);
    total += r.Steps;
    for (int64_t k = 0; k < r.Steps; ++k) ASSERT_TRUE(plain.Step());
    ASSERT_TRUE(SameConfiguration(m, plain)) << "burst " << i;
  }
  EXPECT_EQ(m.Steps(), total);
}

// --- Random programs against the plain stepper ---------------------------------------

// Each state walks one way over a random set of symbols, writing back what it reads (a
// travel), and does something else on the others; the tape holds those symbols mixed,
// often across the tape's ends. Many sets hold more than four symbols.
TPlain RandomTraveller(std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  const std::vector<std::string> symbols{"", "1", "x", "y", "z", "w"};
  const char* moves[] = {">", "<", "-"};
  const int states = 2 + pick(3);
  TPlain p;
  for (int q = 0; q < states; ++q) {
    const std::string name = Name("q", q);
    const char* way = pick(2) ? ">" : "<";
    for (const std::string& s : symbols) {
      if (pick(3) != 0)
        p.Program.push_back({name, s, name, s, way});
      else if (pick(4) != 0)
        p.Program.push_back(
            {name, s, Name("q", pick(states + 1)), symbols[pick(6)], moves[pick(3)]});
    }
  }
  // A rule no run reaches first, shadowed, or for a state never entered: used stays false.
  p.Program.push_back({"q0", "1", "q1", "1", ">"});
  p.Program.push_back({"idle", "", "idle", "", ">"});
  std::shuffle(p.Program.begin(), p.Program.end(), rng);
  p.State = "q0";
  p.Head = pick(2) ? TapeLength - 1 - pick(40) : pick(40);
  const int width = 8 + pick(40);
  for (int i = -width; i <= width; ++i)
    if (pick(5) != 0) p.Cells[TapeIndex(p.Head + i)] = symbols[1 + pick(5)];
  return p;
}

// Travel sweeps on and off (and no sweeps at all), bursts and single steps cut anywhere,
// slices of no time, the loop check on: the same configurations after every burst, the
// same halts, the same loops (mu and lambda), the same rules used.
TEST(Travel, AgreesWithPlainSteppingOnRandomTravellers) {
  constexpr int64_t kMost = 3000;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    std::mt19937 rng(seed);
    const TPlain start = RandomTraveller(rng);
    const TPlainRun plain = RunPlain(start, kMost, false);
    for (int mode = 0; mode < 3; ++mode) {
      TMachine m;
      Load(m, start, mode < 2, mode == 0);
      m.SetLoopCheck(true);
      TPlain walk = start;
      int64_t steps = 0;
      TBurstResult r;
      do {
        m.FFastMode = rng() % 4 != 0;
        r = m.RunBurst(rng() % 3 == 0 ? 0s : 10s, 1 + rng() % 900);
        steps += r.Steps;
        ASSERT_EQ(m.Steps(), steps);
        if (steps <= kMost) {
          for (int64_t k = 0; k < r.Steps; ++k) ASSERT_TRUE(walk.Step()) << "seed " << seed;
          ASSERT_TRUE(SameConfiguration(m, walk)) << "seed " << seed << " mode " << mode;
          std::vector<bool> used = walk.Used;
          used.resize(start.Program.size());
          ASSERT_EQ(m.UsedRules(), used) << "seed " << seed << " mode " << mode;
        }
      } while (r.End != TBurstEnd::NoRule && r.End != TBurstEnd::Loop && steps < 20 * kMost);
      if (plain.HaltAt >= 0) {
        EXPECT_EQ(r.End, TBurstEnd::NoRule) << "seed " << seed;
        EXPECT_EQ(steps, plain.HaltAt) << "seed " << seed;
      } else if (plain.Mu >= 0) {
        ASSERT_EQ(r.End, TBurstEnd::Loop) << "seed " << seed << " mode " << mode;
        EXPECT_EQ(*m.Loop(), (TLoop{plain.Mu, plain.Lambda, steps})) << "seed " << seed;
      } else {
        EXPECT_GT(steps, kMost) << "seed " << seed;
      }
    }
  }
}

// A walk over a tape full of mixed symbols goes round and round: the loop is the same
// (proven at the same step) whether the walk is swept or stepped; a step limit or a
// slice inside the walk ends exactly there.
TEST(Travel, RoundAMixedTape) {
  TPlain start;
  start.Program = {{"A", "1", "A", "1", "<"}, {"A", "x", "A", "x", "<"}, {"A", "y", "A", "y", "<"}};
  start.State = "A";
  start.Head = 17;
  for (int32_t i = 0; i < TapeLength; ++i) start.Cells[i] = i % 7 == 0 ? "y" : i % 3 ? "1" : "x";
  std::optional<TRunResult> first;
  for (int mode = 0; mode < 3; ++mode) {
    TMachine m;
    Load(m, start, mode < 2, mode == 0);
    const TRunResult r = RunMachine(m, {0, true});
    EXPECT_EQ(r.End, TRunEnd::Loop);
    EXPECT_EQ(r.Mu, 0);
    EXPECT_EQ(r.Lambda, TapeLength);
    if (first) {
      EXPECT_EQ(r.Steps, first->Steps) << mode;
    }
    first = r;
    for (int64_t limit : {int64_t{1}, int64_t{18}, int64_t{19}, int64_t{TapeLength} + 5}) {
      Load(m, start, mode < 2, mode == 0);
      const TRunResult cut = RunMachine(m, {limit, false});
      EXPECT_EQ(cut.End, TRunEnd::Limit);
      EXPECT_EQ(m.HeadPos(), TapeIndex(17 - limit)) << mode << " " << limit;
    }
  }
}

// Bursts of random length (and single steps), with sweeps on and off and the loop check
// on: the same halts, the same loops (mu and lambda), the same configurations.
TEST(Run, AgreesWithPlainSteppingOnRandomPrograms) {
  constexpr int64_t kMost = 3000;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    std::mt19937 rng(seed);
    const Rules rules = RandomProgram(rng, 2 + seed % 4);
    const TPlain start = RandomStart(rng, rules);
    const TPlainRun plain = RunPlain(start, kMost, false);
    for (bool sweeps : {true, false}) {
      TMachine m;
      Load(m, start, sweeps);
      m.SetLoopCheck(true);
      TPlain walk = start;  // follows the engine, burst by burst
      int64_t steps = 0;
      TBurstResult r;
      do {
        m.FFastMode = rng() % 4 != 0;
        r = m.RunBurst(10s, 1 + rng() % 700);
        steps += r.Steps;
        ASSERT_EQ(m.Steps(), steps);
        if (steps <= kMost) {
          for (int64_t k = 0; k < r.Steps; ++k) ASSERT_TRUE(walk.Step()) << "seed " << seed;
          ASSERT_TRUE(SameConfiguration(m, walk)) << "seed " << seed;
        }
      } while (r.End != TBurstEnd::NoRule && r.End != TBurstEnd::Loop && steps < 20 * kMost);
      if (plain.HaltAt >= 0) {
        EXPECT_EQ(r.End, TBurstEnd::NoRule) << "seed " << seed;
        EXPECT_EQ(steps, plain.HaltAt) << "seed " << seed;
        EXPECT_FALSE(m.Loop()) << "seed " << seed;
      } else if (plain.Mu >= 0) {
        ASSERT_EQ(r.End, TBurstEnd::Loop) << "seed " << seed;
        EXPECT_EQ(*m.Loop(), (TLoop{plain.Mu, plain.Lambda, steps})) << "seed " << seed;
      } else {
        // No repetition within kMost steps: none can have been proven by then.
        EXPECT_GT(steps, kMost) << "seed " << seed;
      }
    }
  }
}

// --- The head going round the tape ---------------------------------------------------

// Whether the head has been on every cell: exact at the step where it first holds, across
// sweeps, wrapping, bursts cut anywhere, and after going back.
TEST(HeadWentRound, ExactAtEveryStepAroundTheTurn) {
  const struct {
    const char* Name;
    Rules Program;
    int32_t Head;
    int Mixed;  // cells from the head on, alternately "1" and "x", when not 0
    std::map<int32_t, std::string> Marks = {};
  } cases[] = {
      {"FillRight", {{"A", "", "A", "1", ">"}}, 5, 0},
      {"TwoStatesRightFromTheMiddle", {{"A", "", "B", "", ">"}, {"B", "", "A", "", ">"}}, 50000, 0},
      {"LeftOverMixedSymbols",
       {{"A", "", "A", "", "<"}, {"A", "1", "A", "1", "<"}, {"A", "x", "A", "x", "<"}},
       7,
       300},
      {"BackAndForthFirst",
       {{"A", "", "B", "1", "<"},
        {"B", "", "C", "", ">"},
        {"C", "1", "D", "1", ">"},
        {"D", "", "D", "", ">"}},
       0,
       0},
      // Crosses cell 0 on the way back far inside its reach (the stretch after the first
      // "m" starts there), then heads out to the right.
      {"BackAcrossTheEndThenOut",
       {{"A", "", "A", "", "<"},
        {"A", "m", "A", "m", "<"},
        {"A", "#", "B", "#", ">"},
        {"B", "", "B", "", ">"},
        {"B", "m", "B", "m", ">"},
        {"B", "b", "C", "b", ">"},
        {"C", "", "C", "", ">"}},
       1990,
       0,
       {{TapeIndex(-2000), "#"}, {TapeIndex(-1000), "m"}, {2000, "b"}}},
      {"TheSameTheOtherWay",
       {{"A", "", "A", "", ">"},
        {"A", "m", "A", "m", ">"},
        {"A", "#", "B", "#", "<"},
        {"B", "", "B", "", "<"},
        {"B", "m", "B", "m", "<"},
        {"B", "b", "C", "b", "<"},
        {"C", "", "C", "", "<"}},
       TapeIndex(-1990),
       0,
       {{2000, "#"}, {1000, "m"}, {TapeIndex(-2000), "b"}}},
  };
  constexpr int64_t N = TapeLength;
  for (const auto& c : cases) {
    TPlain start;
    start.Program = c.Program;
    start.State = "A";
    start.Head = c.Head;
    for (int i = 0; i < c.Mixed; ++i) start.Cells[TapeIndex(c.Head - i)] = i % 2 ? "x" : "1";
    for (const auto& [i, s] : c.Marks) start.Cells[i] = s;
    // The plain stepper's answer at every step up to 2N + 5.
    std::vector<bool> round{false};
    TPlain p = start;
    for (int64_t t = 0; t < 2 * N + 5 && p.Step(); ++t) round.push_back(p.WentRound());
    const int64_t first = std::find(round.begin(), round.end(), true) - round.begin();
    ASSERT_LT(first, static_cast<int64_t>(round.size())) << c.Name;
    for (bool sweeps : {true, false}) {
      TMachine m;
      Load(m, start, sweeps);
      m.SetHistorySpacing(4099, 6);  // the way back starts from checkpoints on the way
      m.FFastMode = true;
      EXPECT_FALSE(m.HeadWentRound()) << c.Name;
      int64_t at = 0;
      const int64_t end = static_cast<int64_t>(round.size()) - 1;
      for (int64_t stop : {first - 2, first - 1, first, first + 1, std::min(first + 1000, end)}) {
        m.RunBurst(10s, stop - at);
        at = stop;
        ASSERT_EQ(m.Steps(), at) << c.Name;
        EXPECT_EQ(m.HeadWentRound(), round[at]) << c.Name << " step " << at << " sweeps " << sweeps;
      }
      for (int64_t back : {first - 1, first, first - 2, int64_t{0}, std::min(first + 1000, end)}) {
        ASSERT_TRUE(m.GoToStep(back));
        EXPECT_EQ(m.HeadWentRound(), round[back]) << c.Name << " back to " << back;
      }
      m.RestartHistory();
      EXPECT_FALSE(m.HeadWentRound()) << c.Name;
    }
  }
}

// --- Loops ---------------------------------------------------------------------------

TEST(Loop, KnownMachines) {
  const struct {
    const char* Name;
    Rules Program;
    int64_t MaxSteps;
    TRunEnd End;
    int64_t Steps, Mu, Lambda;
  } cases[] = {
      {"PingPong", {{"A", "", "B", "", ">"}, {"B", "", "A", "", "<"}}, 0, TRunEnd::Loop, 3, 0, 2},
      {"PingPongAfterAWrite",
       {{"a", "", "b", "x", ">"},
        {"b", "", "c", "", ">"},
        {"c", "", "d", "", "<"},
        {"d", "", "c", "", ">"}},
       0,
       TRunEnd::Loop,
       5,
       2,
       2},
      {"StaysForEver", {{"A", "", "A", "", "-"}}, 0, TRunEnd::Loop, 1, 0, 1},
      {"RoundTheBlankTape", {{"A", "", "A", "", ">"}}, 0, TRunEnd::Loop, 231070, 0, 99999},
      // Fills every blank with 1 and every 1 with a blank as it goes round: back where it
      // began after two laps, found in the middle of a run it writes.
      {"TogglesRoundTheTape",
       {{"A", "", "A", "1", ">"}, {"A", "1", "A", "", ">"}},
       0,
       TRunEnd::Loop,
       462141,
       0,
       199998},
      {"RoundTheTapeLongerThanTheLimit",
       {{"A", "", "A", "", ">"}},
       200000,
       TRunEnd::Limit,
       200000,
       0,
       0},
      // Writes forever: fills the tape, then reads its own 1 and halts.
      {"FillsTheTape", {{"A", "", "A", "1", ">"}}, 0, TRunEnd::Halt, 99999, 0, 0},
      // A binary counter never repeats within the limit.
      {"BinaryCounter",
       {{"A", "", "B", "", "<"},
        {"A", "0", "A", "0", ">"},
        {"A", "1", "A", "1", ">"},
        {"B", "1", "B", "0", "<"},
        {"B", "0", "A", "1", ">"},
        {"B", "", "A", "1", ">"}},
       1'000'000,
       TRunEnd::Limit,
       1'000'000,
       0,
       0},
  };
  for (const auto& c : cases) {
    for (bool sweeps : {true, false}) {
      TMachine m;
      m.SetSweeps(sweeps);
      m.SetRules(c.Program);
      m.SetCurrentState(c.Program[0].CurState);
      const TRunResult r = RunMachine(m, {c.MaxSteps, true});
      EXPECT_EQ(r.End, c.End) << c.Name;
      EXPECT_EQ(r.Steps, c.Steps) << c.Name;
      EXPECT_EQ(r.Mu, c.Mu) << c.Name;
      EXPECT_EQ(r.Lambda, c.Lambda) << c.Name;
      EXPECT_EQ(m.Steps(), c.Steps) << c.Name;
    }
  }
}

TEST(Loop, OffByDefaultAndWhenSwitchedOff) {
  TMachine m;
  m.SetRules({{"A", "", "A", "", "-"}});
  m.SetCurrentState("A");
  m.FFastMode = true;
  EXPECT_EQ(m.RunBurst(10s, 1000).End, TBurstEnd::StepLimit);
  EXPECT_FALSE(m.Loop());
  const TRunResult r = RunMachine(m, {5000, false});
  EXPECT_EQ(r.End, TRunEnd::Limit);
  EXPECT_EQ(r.Steps, 5000);
}

// Found with single steps as with bursts; reported once, then the machine runs on.
TEST(Loop, SingleStepsFindItToo) {
  TMachine m;
  m.SetRules({{"A", "", "B", "", ">"}, {"B", "", "A", "", "<"}});
  m.SetCurrentState("A");
  m.SetLoopCheck(true);
  m.FFastMode = false;
  std::vector<TBurstEnd> ends;
  for (int i = 0; i < 5; ++i) ends.push_back(m.RunBurst(10s).End);
  EXPECT_EQ(ends,
            (std::vector<TBurstEnd>{TBurstEnd::FastModeOff, TBurstEnd::FastModeOff, TBurstEnd::Loop,
                                    TBurstEnd::FastModeOff, TBurstEnd::FastModeOff}));
  EXPECT_EQ(m.Loop(), (TLoop{0, 2, 3}));
  // Back before the proof: no loop shown there.
  ASSERT_TRUE(m.GoToStep(2));
  EXPECT_FALSE(m.Loop());
  ASSERT_TRUE(m.GoToStep(4));
  EXPECT_EQ(m.Loop(), (TLoop{0, 2, 3}));
  m.RestartHistory();
  EXPECT_FALSE(m.Loop());
  EXPECT_EQ(m.Steps(), 0);
}

// --- History -------------------------------------------------------------------------

// Random programs, random jumps: every step reached is rebuilt exactly, and going on
// from an earlier step drops the steps that followed.
TEST(History, StepBackAndJumpsGiveTheSameConfigurations) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(seed);
    const Rules rules = RandomProgram(rng, 3 + seed % 3);
    const TPlain start = RandomStart(rng, rules);
    const TPlainRun plain = RunPlain(start, 1200, true);
    TMachine m;
    Load(m, start, seed % 2 == 0);
    m.SetHistorySpacing(1 + seed % 37, 6);  // checkpoints often, thinned out often
    m.FFastMode = true;
    const int64_t target = static_cast<int64_t>(plain.Configs.size()) - 1;
    m.RunBurst(10s, target);
    ASSERT_EQ(m.Steps(), target);
    ASSERT_EQ(m.HighestStep(), target);
    for (int jump = 0; jump < 25; ++jump) {
      const int64_t n = static_cast<int64_t>(rng() % (target + 1));
      ASSERT_TRUE(m.GoToStep(n));
      ASSERT_EQ(m.Steps(), n);
      ASSERT_TRUE(SameConfiguration(m, plain.Configs[n])) << "seed " << seed << " step " << n;
      if (n > 0 && m.StepBack()) {
        ASSERT_TRUE(SameConfiguration(m, plain.Configs[n - 1])) << "seed " << seed;
      }
    }
    EXPECT_EQ(m.HighestStep(), target);
    EXPECT_FALSE(m.GoToStep(target + 1));
    EXPECT_FALSE(m.GoToStep(-1));
    // Every step on the way back, one at a time, from the highest.
    ASSERT_TRUE(m.GoToStep(target));
    for (int64_t n = target - 1; n >= std::max<int64_t>(0, target - 60); --n) {
      ASSERT_TRUE(m.StepBack());
      ASSERT_TRUE(SameConfiguration(m, plain.Configs[n])) << "seed " << seed << " step " << n;
    }
    // Going on from here drops what followed.
    const int64_t here = m.Steps();
    m.FFastMode = false;
    const TBurstResult r = m.RunBurst(10s);
    EXPECT_EQ(m.HighestStep(), here + r.Steps);
    ASSERT_TRUE(SameConfiguration(m, plain.Configs[here + r.Steps]));
    // And the history kept from there on (checkpoints after the dropped ones) is exact.
    m.FFastMode = true;
    m.RunBurst(10s, target - m.Steps());
    ASSERT_EQ(m.Steps(), target);
    for (int jump = 0; jump < 25; ++jump) {
      const int64_t n = static_cast<int64_t>(rng() % (target + 1));
      ASSERT_TRUE(m.GoToStep(n));
      ASSERT_TRUE(SameConfiguration(m, plain.Configs[n])) << "seed " << seed << " step " << n;
    }
  }
}

TEST(History, BackToTheStartOnly) {
  TMachine m;
  m.SetRules({{"A", "", "A", "1", ">"}});
  m.SetCurrentState("A");
  EXPECT_FALSE(m.StepBack());
  m.FFastMode = false;
  m.RunBurst(10s);
  m.RunBurst(10s);
  EXPECT_TRUE(m.StepBack());
  EXPECT_TRUE(m.StepBack());
  EXPECT_FALSE(m.StepBack());
  EXPECT_EQ(m.HeadPos(), 0);
  EXPECT_EQ(m.WorkCell(0), "");
  EXPECT_EQ(m.HighestStep(), 2);
}

// The history keeps the steps made under earlier rules: going back replays them as they
// were made.
TEST(History, RulesChangedOnTheWay) {
  const Rules programs[] = {{{"A", "", "A", "1", ">"}},
                            {{"A", "", "A", "2", ">"}},
                            {{"A", "", "A", "3", "<"}, {"A", "2", "A", "3", "<"}}};
  TMachine m;
  m.SetHistorySpacing(3, 4);
  m.SetCurrentState("A");
  m.FFastMode = true;
  TPlain plain;
  plain.State = "A";
  std::vector<TPlain> configs{plain};
  for (const Rules& program : programs) {
    m.SetRules(program);
    m.RunBurst(10s, 10);
    plain.Program = program;
    for (int i = 0; i < 10 && plain.Step(); ++i) configs.push_back(plain);
  }
  ASSERT_EQ(m.Steps(), 30);
  ASSERT_EQ(configs.size(), 31u);
  for (int64_t n : {30, 0, 20, 7, 15, 10, 23, 11, 29, 21}) {
    ASSERT_TRUE(m.GoToStep(n));
    EXPECT_TRUE(SameConfiguration(m, configs[n])) << n;
  }
}

// Any change of the configuration from outside a run is a new start.
TEST(History, ResetPoints) {
  const struct {
    const char* Name;
    void (*Change)(TMachine&);
    bool Restarts;
  } cases[] = {
      {"ResetTape", [](TMachine& m) { m.ResetTape(); }, true},
      {"ClearWorkTape", [](TMachine& m) { m.ClearWorkTape(); }, true},
      {"SetWorkCell", [](TMachine& m) { m.SetWorkCell(7, "z"); }, true},
      {"SetWorkCellSame", [](TMachine& m) { m.SetWorkCell(0, "1"); }, false},
      {"SetHeadPos", [](TMachine& m) { m.SetHeadPos(0); }, true},
      {"SetCurrentState", [](TMachine& m) { m.SetCurrentState("B"); }, true},
      {"SetCurrentStateSame", [](TMachine& m) { m.SetCurrentState("A"); }, false},
      {"SetRules",
       [](TMachine& m) {
         m.SetRules({{"A", "", "A", "2", ">"}});
       },
       false},
      {"RestartHistory", [](TMachine& m) { m.RestartHistory(); }, true},
  };
  for (const auto& c : cases) {
    TMachine m;
    m.SetRules({{"A", "", "A", "1", ">"}});
    m.SetCurrentState("A");
    m.FFastMode = true;
    m.RunBurst(10s, 5);
    c.Change(m);
    EXPECT_EQ(m.Steps(), c.Restarts ? 0 : 5) << c.Name;
    EXPECT_EQ(m.HighestStep(), c.Restarts ? 0 : 5) << c.Name;
    EXPECT_EQ(m.UsedRules(), std::vector<bool>{!c.Restarts && std::string(c.Name) != "SetRules"})
        << c.Name;
  }
}

// --- Halt reason, used rules, symbols ------------------------------------------------

// Rows over part of the symbols (too many states x symbols for full ones), in a program of
// runs in one state that end where the head turns back: a run that enters a state reading
// fewer symbols, inside one stretch of the fast loop, must test each cell against that
// state's own row and halt where it has no rule. Here R, which reads no blank, comes back
// to the cell whose mark it erased.
TEST(Run, PartRowsFollowTheStateInsideOneStretch) {
  TPlain start;
  start.State = "S";
  start.Head = 12;
  start.Program = {{"S", "", "S", "", ">"},
                   {"S", "1", "S", "1", ">"},
                   {"S", "x", "R", "x", "<"},
                   {"R", "1", "R", "1", "<"},
                   {"R", "x", "S", "", ">"}};
  for (int k = 0; k < 2200; ++k) start.Program.push_back({Name("z", k), "", Name("z", k), "", ">"});
  start.Cells = {{10, "x"}, {19, "x"}};
  for (int i = 11; i < 19; ++i) start.Cells[i] = "1";
  for (int k = 0; k < 1000; ++k) start.Cells[50000 + k] = Name("e", k);
  const TPlainRun plain = RunPlain(start, 1000, false);
  ASSERT_EQ(plain.HaltAt, 34);
  for (bool sweeps : {false, true}) {
    TMachine m;
    Load(m, start, sweeps);
    m.FFastMode = true;
    const TBurstResult r = m.RunBurst(10s, 1000);
    EXPECT_EQ(r.End, TBurstEnd::NoRule) << "sweeps " << sweeps;
    EXPECT_EQ(r.Steps, plain.HaltAt) << "sweeps " << sweeps;
    TPlain walk = start;
    for (int64_t k = 0; k < r.Steps; ++k) ASSERT_TRUE(walk.Step());
    EXPECT_TRUE(SameConfiguration(m, walk)) << "sweeps " << sweeps;
  }
}

TEST(Run, HaltReasonAndUsedRules) {
  TMachine m;
  m.SetRules({{"A", "", "B", "1", ">"},
              {"A", "", "C", "2", ">"},  // shadowed by the rule above
              {"B", "", "B", "3", ">"},  // a sweep
              {"B", "x", "H", "x", "-"},
              {"Z", "", "Z", "", "-"}});
  m.SetWorkCell(40, "x");
  m.SetCurrentState("A");
  EXPECT_EQ(m.UsedRules(), std::vector<bool>(5, false));
  const TRunResult r = RunMachine(m, {});
  EXPECT_EQ(r.End, TRunEnd::Halt);
  EXPECT_EQ(r.Steps, 41);
  EXPECT_EQ(r.Halt, (THalt{"H", "x"}));
  EXPECT_EQ(m.HaltReason(), (THalt{"H", "x"}));
  EXPECT_EQ(m.UsedRules(), (std::vector<bool>{true, false, true, true, false}));
  m.SetCurrentState("B");
  m.SetHeadPos(41);
  EXPECT_EQ(m.HaltReason(), std::nullopt);
  EXPECT_EQ(m.UsedRules(), std::vector<bool>(5, false));  // a new start
  m.SetCurrentState("Q");
  EXPECT_EQ(m.HaltReason(), (THalt{"Q", ""}));
}

// Loading new symbols again and again does not make the engine hold more and more.
TEST(Run, ForgetsSymbolsNoLongerInUse) {
  TMachine m;
  m.SetRules({{"A", "keep", "A", "kept", ">"}});
  for (int load = 0; load < 30; ++load) {
    m.ClearWorkTape();
    for (int32_t i = 0; i < 5000; ++i) m.SetWorkCell(i, Name("s", load * 5000 + i));
    m.SetInputCell(3, Name("in", load));
    m.ResetTape();
    EXPECT_LE(m.InternedSymbols(), 16'000u) << load;
  }
  EXPECT_EQ(m.WorkCell(3), "in29");
  m.SetCurrentState("A");
  m.SetWorkCell(0, "keep");
  m.ClearSymbols();
  m.FFastMode = false;
  EXPECT_EQ(m.RunBurst(1s).End, TBurstEnd::FastModeOff);
  EXPECT_EQ(m.WorkCell(0), "kept");
}

}  // namespace
}  // namespace nastro
