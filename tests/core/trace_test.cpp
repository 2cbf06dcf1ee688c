// The run as rows of tape: every row is checked against the configuration the machine's own
// history gives for that step (GoToStep), on random programs and on the edges: sampled rows,
// rules changed during the run, a run round the whole tape.
#include "core/trace.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/run.h"

namespace nastro {
namespace {

// Every row against GoToStep; every non-blank cell of every row's step inside the columns.
void ExpectRowsMatchHistory(TMachine& m, const TTrace& t) {
  const int64_t here = m.Steps();
  ASSERT_EQ(t.Heads.size(), t.Rows());
  ASSERT_EQ(t.Cells.size(), t.Rows() * static_cast<size_t>(t.Columns.Count));
  for (size_t k = 0; k < t.Rows(); ++k) {
    ASSERT_TRUE(m.GoToStep(t.Steps[k]));
    SCOPED_TRACE("step " + std::to_string(t.Steps[k]));
    const int32_t head = TapeIndex(int64_t{m.HeadPos()} - t.Columns.First);
    ASSERT_LT(head, t.Columns.Count);
    EXPECT_EQ(t.Heads[k], head);
    int32_t filled = 0;
    for (int32_t c = 0; c < t.Columns.Count; ++c) {
      const std::string& cell = m.WorkCell(TapeIndex(int64_t{t.Columns.First} + c));
      EXPECT_EQ(t.Symbols.at(t.At(k, c)), cell);
      filled += !cell.empty();
    }
    int32_t all = 0;
    for (int32_t i = 0; i < TapeLength; ++i) all += !m.WorkCell(i).empty();
    EXPECT_EQ(filled, all) << "a cell outside the columns";
  }
  m.GoToStep(here);
}

TEST(TraceHistory, EveryStepOfASmallRunAndSampledRowsOfALongerOne) {
  // Binary counter walking right and back: a zig-zag that grows.
  const std::vector<TRule> counter = {
      {"r", "0", "r", "0", ">"}, {"r", "1", "r", "1", ">"}, {"r", "", "c", "", "<"},
      {"c", "1", "c", "0", "<"}, {"c", "0", "r", "1", ">"}, {"c", "", "r", "1", ">"},
  };
  TMachine m;
  m.SetRules(counter);
  m.SetCurrentState("r");
  RunMachine(m, {60, false});
  TTrace all = TraceHistory(m);
  EXPECT_TRUE(all.EveryStep());
  EXPECT_EQ(all.Rows(), 61u);
  EXPECT_EQ(all.Symbols.front(), "");
  ExpectRowsMatchHistory(m, all);

  m.SetCurrentState("x");  // a new reset point
  m.SetCurrentState("r");
  m.ClearWorkTape();
  RunMachine(m, {5000, false});
  ASSERT_TRUE(m.GoToStep(1234));
  const TTrace some = TraceHistory(m, {7, 1 << 20});
  EXPECT_EQ(m.Steps(), 1234);  // left where it stood
  EXPECT_FALSE(some.EveryStep());
  EXPECT_EQ(some.Steps, (std::vector<int64_t>{0, 833, 1666, 2500, 3333, 4166, 5000}));
  ExpectRowsMatchHistory(m, some);
  // Fewer rows when rows x columns would pass the cell limit.
  const TTrace narrow = TraceHistory(m, {1000, static_cast<size_t>(some.Columns.Count) * 10});
  EXPECT_EQ(narrow.Rows(), 10u);
}

TEST(TraceHistory, RulesChangedDuringTheRunAreFollowed) {
  TMachine m;
  m.SetRules({{"a", "", "a", "1", ">"}});
  m.SetCurrentState("a");
  RunMachine(m, {5, false});
  m.SetRules({{"a", "", "a", "2", "<"}, {"a", "1", "a", "3", "<"}});
  for (int i = 0; i < 8; ++i) m.RunBurst(std::chrono::seconds(1), 1);
  const TTrace t = TraceHistory(m);
  EXPECT_EQ(t.Rows(), 14u);
  ExpectRowsMatchHistory(m, t);
}

TEST(TraceHistory, ARunRoundTheTapeUsesEveryColumn) {
  TMachine m;
  m.SetRules({{"s", "", "s", "1", ">"}});
  m.SetCurrentState("s");
  m.SetHeadPos(500);
  RunMachine(m, {TapeLength + 10, false});
  const TTrace t = TraceHistory(m, {50, size_t{1} << 24});
  EXPECT_EQ(t.Columns.Count, TapeLength);
  ExpectRowsMatchHistory(m, t);
}

TEST(TraceHistory, RandomProgramsMatchTheHistory) {
  std::mt19937 random(11);
  const std::vector<std::string> states = {"a", "b", "c"}, symbols = {"", "0", "1"};
  const std::vector<std::string> moves = {">", "<", "-"};
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<TRule> rules;
    for (const std::string& s : states)
      for (const std::string& y : symbols)
        if (random() % 6 != 0)
          rules.push_back({s, y, states[random() % 3], symbols[random() % 3], moves[random() % 3]});
    TMachine m;
    m.SetRules(rules);
    for (int i = 0; i < 5; ++i)
      if (random() % 2) m.SetWorkCell(TapeIndex(i - 2), symbols[random() % 3]);
    m.SetCurrentState("a");
    m.SetHistorySpacing(64, 8);  // many checkpoints, thinned: the history's edges
    RunMachine(m, {static_cast<int64_t>(random() % 3000), false});
    ExpectRowsMatchHistory(m, TraceHistory(m, {1 + random() % 40, size_t{1} << 20}));
  }
}

}  // namespace
}  // namespace nastro
