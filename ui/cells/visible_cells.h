// Which cells of a surface meet a rectangle of its content, found without visiting every cell.
#pragma once

#include <functional>
#include <vector>

namespace nastro::ui {

// A rectangle in content pixels (the whole scrollable area, not the visible part).
struct TCellRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

inline bool Overlaps(const TCellRect& a, const TCellRect& b) {
  return a.Width > 0 && a.Height > 0 && b.Width > 0 && b.Height > 0 && a.Left < b.Left + b.Width &&
         b.Left < a.Left + a.Width && a.Top < b.Top + b.Height && b.Top < a.Top + a.Height;
}

// Cells must be numbered in reading order: the cells of one line share Top and Height, lines go
// down as the index grows, and within a line cells go right. A grid numbered row by row and a
// single strip both qualify. Under that rule the search costs a few binary searches per line in
// view, so a strip of 100,000 cells answers as fast as one of 10.
// Answers the indices, in increasing order, of the cells of [0, count) that overlap `view`.
std::vector<int> VisibleCells(int count, const std::function<TCellRect(int)>& geometry,
                              const TCellRect& view);

}  // namespace nastro::ui
