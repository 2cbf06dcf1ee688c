/*
 * Checks the tape helpers and the tape side of TMachine. TapeIndex wraps any signed position into
 * 0..99998, and TapeLeft and TapeRight step with the same wrap. A new machine starts blank, cells
 * keep their bytes, ResetTape copies the input tape to the work tape, and each clear call touches
 * only its own tape. FindContentRun, fed a predicate of filled cells through ContentRun, answers
 * the shortest wrapping run (first cell and count) that holds them all.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/machine.h"

namespace nastro {
namespace {

TEST(Tape, IndexWrapsBothWays) {
  // The tape has 99999 cells: 99999 wraps to 0 and 100000 to 1, while -1 wraps to 99998 and -99999
  // to 0.
  const struct {
    int64_t K;
    int32_t Cell;
  } cases[] = {{0, 0},      {1, 1},      {99998, 99998}, {99999, 0}, {100000, 1},
               {-1, 99998}, {-2, 99997}, {-99998, 1},    {-99999, 0}};
  for (const auto& c : cases) EXPECT_EQ(TapeIndex(c.K), c.Cell) << "k = " << c.K;
}

TEST(Tape, NeighboursWrapAtTheEnds) {
  EXPECT_EQ(TapeRight(99998), 0);
  EXPECT_EQ(TapeLeft(0), 99998);
  EXPECT_EQ(TapeRight(0), 1);
  EXPECT_EQ(TapeLeft(99998), 99997);
  EXPECT_EQ(TapeRight(500), 501);
  EXPECT_EQ(TapeLeft(500), 499);
}

TEST(Tape, StartsBlankWithHeadOnZero) {
  TMachine m;
  EXPECT_EQ(m.HeadPos(), 0);
  EXPECT_EQ(m.CurrentState(), "");
  EXPECT_EQ(m.FInitialState, "");
  EXPECT_FALSE(m.FFastMode);
  EXPECT_TRUE(m.Rules().empty());
  for (int32_t i = 0; i < TapeLength; ++i) {
    ASSERT_EQ(m.InputCell(i), "") << i;
    ASSERT_EQ(m.WorkCell(i), "") << i;
  }
}

TEST(Tape, CellsKeepTheirBytesExactly) {
  TMachine m;
  // Spaces, case and a multi-byte sequence are all stored as given, on both tapes.
  for (const char* s : {"a", " a ", "A", "\xc3\xa8", "1", ""}) {
    m.SetWorkCell(7, s);
    EXPECT_EQ(m.WorkCell(7), s);
    m.SetInputCell(7, s);
    EXPECT_EQ(m.InputCell(7), s);
  }
}

TEST(Tape, ResetCopiesTheInputTapeAndHomesTheHead) {
  TMachine m;
  m.SetInputCell(0, "a");
  m.SetInputCell(1, "b");
  m.SetInputCell(99998, "z");
  m.SetWorkCell(5, "junk");
  m.SetWorkCell(1, "x");
  m.SetHeadPos(1234);
  m.SetCurrentState("q");
  m.ResetTape();
  EXPECT_EQ(m.HeadPos(), 0);
  EXPECT_EQ(m.CurrentState(), "q");  // a reset of the tape leaves the state alone
  for (int32_t i = 0; i < TapeLength; ++i) ASSERT_EQ(m.WorkCell(i), m.InputCell(i)) << i;
  EXPECT_EQ(m.WorkCell(1), "b");
  EXPECT_EQ(m.WorkCell(99998), "z");
}

TEST(Tape, ResetWithEmptyInputBlanksEveryCell) {
  TMachine m;
  // Every 97th cell is filled; an empty input tape blanks all of them on reset.
  for (int32_t i = 0; i < TapeLength; i += 97) m.SetWorkCell(i, "1");
  m.SetHeadPos(99998);
  m.ResetTape();
  EXPECT_EQ(m.HeadPos(), 0);
  for (int32_t i = 0; i < TapeLength; ++i) ASSERT_EQ(m.WorkCell(i), "") << i;
}

TEST(Tape, ClearingOneTapeLeavesTheOther) {
  TMachine m;
  m.SetInputCell(3, "a");
  m.SetWorkCell(4, "b");
  m.ClearWorkTape();
  EXPECT_EQ(m.InputCell(3), "a");
  EXPECT_EQ(m.WorkCell(4), "");
  m.SetWorkCell(4, "b");
  m.ClearInputTape();
  EXPECT_EQ(m.InputCell(3), "");
  EXPECT_EQ(m.WorkCell(4), "b");
}

TTapeRun ContentRun(const std::set<int32_t>& filled) {
  return FindContentRun([&](int32_t i) { return filled.count(i) > 0; });
}

TEST(ContentRun, Cases) {
  // An all-blank tape gives {0, 1}. For 99990, 2 and 5 the run wraps: 99990..99998 is 9 cells and
  // 0..5 is 6, so 15. For 0 and 60000, the run 60000..99998 then 0 is 40000 cells, against 60001
  // forward.
  const struct {
    const char* Name;
    std::set<int32_t> Filled;
    TTapeRun Run;
  } cases[] = {
      {"AllBlank", {}, {0, 1}},
      {"OneCell", {42}, {42, 1}},
      {"LastCell", {99998}, {99998, 1}},
      {"FirstToLast", {10, 15, 20}, {10, 11}},
      {"WrapsPastTheEnd", {99990, 2, 5}, {99990, 15}},
      {"ExactlyHalfApart", {0, 49999}, {0, 50000}},
      // Wider than half the tape: the widest blank run is the one left out.
      {"WiderThanHalf", {0, 60000}, {60000, 40000}},
      {"WiderThanHalfInside", {100, 30000, 70000}, {70000, 60000}},
  };
  for (const auto& c : cases) EXPECT_EQ(ContentRun(c.Filled), c.Run) << c.Name;
}

TEST(ContentRun, RunCoversEveryFilledCellWithinItsCount) {
  const std::set<int32_t> filled{0, 60000};
  // The run for 0 and 60000 starts at 60000 with 40000 cells, so its last cell wraps to 0, and
  // each filled cell's TapeIndex distance from First is below Count.
  const TTapeRun run = ContentRun(filled);
  EXPECT_EQ(run.Last(), 0);
  for (int32_t i : filled) EXPECT_LT(TapeIndex(int64_t{i} - run.First), run.Count) << i;
}

TEST(ContentRun, ReadsTheWorkTape) {
  TMachine m;
  m.SetWorkCell(99997, "a");
  m.SetWorkCell(3, "b");
  // Cells 99997 and 3 give the wrapping run 99997, 99998, 0, 1, 2, 3: six cells.
  const TTapeRun run = FindContentRun([&](int32_t i) { return !m.WorkCell(i).empty(); });
  EXPECT_EQ(run, (TTapeRun{99997, 6}));
}

}  // namespace
}  // namespace nastro
