/*
 * Checks VisibleCells, which returns the indices of the cells whose rectangles ({left, top, width,
 * height}) overlap a view. It is checked against fixed cases and against a brute-force scan. Each
 * case gives a cell count, a function from index to rectangle, the view and the expected indices
 * in ascending order.
 */
#include "ui/cells/visible_cells.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "ui/cells/cell_surface.h"

namespace nastro::ui {
namespace {

// A strip: one line of cells 76 wide, one every 78 pixels.
TCellRect StripCell(int i) {
  return {2 + 78 * i, 2, 76, 32};
}

// A grid: lines of five cells 100 wide, one line every 34 pixels.
TCellRect GridCell(int i) {
  return {2 + 110 * (i % 5), 2 + 34 * (i / 5), 100, 32};
}

struct TCase {
  const char* Name;
  int Count;
  TCellRect (*Geometry)(int);
  TCellRect View;
  std::vector<int> Expected;
};

void PrintTo(const TCase& c, std::ostream* os) {
  *os << c.Name;
}

class VisibleCellsTest : public ::testing::TestWithParam<TCase> {};

TEST_P(VisibleCellsTest, FindsExactlyTheOverlappingCells) {
  const TCase& c = GetParam();
  EXPECT_EQ(VisibleCells(c.Count, c.Geometry, c.View), c.Expected);
}

// Brute force over every cell, to check the search against on large surfaces.
std::vector<int> Overlapping(int count, TCellRect (*geometry)(int), const TCellRect& view) {
  std::vector<int> cells;
  for (int i = 0; i < count; ++i) {
    if (Overlaps(geometry(i), view)) cells.push_back(i);
  }
  return cells;
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, VisibleCellsTest,
    ::testing::Values(
        TCase{"StripStart", 100, StripCell, {0, 0, 200, 40}, {0, 1, 2}},
        // 80..158 is cell 1 exactly; the gap pixels 78..79 and 156..157 belong to no cell.
        TCase{"StripEdges", 100, StripCell, {78, 0, 80, 40}, {1}},
        TCase{"StripPastTheEnd", 5, StripCell, {390, 0, 200, 40}, {}},
        TCase{"StripAboveTheCells", 100, StripCell, {0, 40, 200, 40}, {}},
        TCase{"GridMiddle", 50, GridCell, {120, 40, 150, 50}, {6, 7, 11, 12}},
        TCase{"GridLastLine", 12, GridCell, {0, 60, 1000, 100}, {5, 6, 7, 8, 9, 10, 11}},
        TCase{"EmptyView", 100, StripCell, {0, 0, 0, 40}, {}},
        TCase{"NoCells", 0, StripCell, {0, 0, 200, 40}, {}},
        TCase{"CellsNotLaidOut",
              10,
              [](int) {
                // Zero-width rectangles overlap no view, so nothing is found.
                return TCellRect{0, 2, 0, 32};
              },
              {0, 0, 200, 40},
              {}}),
    [](const auto& info) { return info.param.Name; });

TEST(VisibleCells, MatchesBruteForceAcrossAStripOf99999Cells) {
  // The offsets fall on cell starts, gap pixels and the far end; the last cell, 99998, starts at
  // 7799846.
  for (const int left : {0, 1, 77, 78, 400000, 7799000, 7799844}) {
    const TCellRect view{left, 0, 804, 52};
    EXPECT_EQ(VisibleCells(99999, StripCell, view), Overlapping(99999, StripCell, view))
        << "left " << left;
  }
}

TEST(VisibleCells, MatchesBruteForceAcrossAGridOf1000Rows) {
  for (const int top : {0, 33, 34, 17000, 33800}) {
    const TCellRect view{50, top, 400, 238};
    EXPECT_EQ(VisibleCells(5000, GridCell, view), Overlapping(5000, GridCell, view))
        << "top " << top;
  }
}

}  // namespace
}  // namespace nastro::ui
