#include "ui/cells/visible_cells.h"

namespace nastro::ui {

namespace {

// First index in [lo, hi) whose rectangle satisfies `pred`, for a predicate that is false for a
// prefix of the range and true for the rest; hi when none does.
template <typename Pred>
int FirstWhere(int lo, int hi, const std::function<TCellRect(int)>& geometry, Pred pred) {
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (pred(geometry(mid))) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

}  // namespace

std::vector<int> VisibleCells(int count, const std::function<TCellRect(int)>& geometry,
                              const TCellRect& view) {
  std::vector<int> cells;
  if (count <= 0 || view.Width <= 0 || view.Height <= 0) return cells;
  const int viewRight = view.Left + view.Width;
  const int viewBottom = view.Top + view.Height;

  int first = FirstWhere(0, count, geometry,
                         [&](const TCellRect& r) { return r.Top + r.Height > view.Top; });
  while (first < count) {
    const TCellRect line = geometry(first);
    if (line.Top >= viewBottom) break;
    const int end = FirstWhere(first + 1, count, geometry,
                               [&](const TCellRect& r) { return r.Top > line.Top; });
    int i = FirstWhere(first, end, geometry,
                       [&](const TCellRect& r) { return r.Left + r.Width > view.Left; });
    for (; i < end; ++i) {
      const TCellRect r = geometry(i);
      if (r.Left >= viewRight) break;
      if (Overlaps(r, view)) cells.push_back(i);
    }
    first = end;
  }
  return cells;
}

}  // namespace nastro::ui
