/*
 * Drives TCellModel only through its public calls. The tests check three things: growth keeps
 * every cell and never shrinks the model, and untouched cells read empty. Item lists are shared
 * among cells, counted, and released once no cell offers them. Each cell's colours and its bound
 * mark stay apart from each other.
 */
#include "ui/cells/cell_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace nastro::ui {
namespace {

// Wraps strings in a shared const vector, the TItems form that SetItems takes.
TItems List(std::vector<std::string> items) {
  return std::make_shared<const std::vector<std::string>>(std::move(items));
}

TEST(CellModel, GrowingKeepsEveryCellAndNeverShrinks) {
  TCellModel m;
  m.Grow(3);
  m.SetText(2, "b");
  m.Grow(9000);  // across several storage blocks
  m.SetText(8999, "z");
  // Asking for 10 cells after 9000 leaves the count at 9000. Cell 5000 was never set, so it reads
  // empty text, null items and no colour.
  m.Grow(10);
  EXPECT_EQ(m.Count(), 9000);
  EXPECT_EQ(m.Text(2), "b");
  EXPECT_EQ(m.Text(8999), "z");
  EXPECT_EQ(m.Text(5000), "");
  EXPECT_EQ(m.Items(5000), nullptr);
  EXPECT_FALSE(m.Colored(5000));
}

TEST(CellModel, CellsShareTheListTheyWereGivenAndOldListsAreLetGo) {
  TCellModel m;
  m.Grow(100);
  std::weak_ptr<const std::vector<std::string>> first;
  {
    const TItems a = List({"", "a"});
    first = a;
    // The list a goes out of scope after this block, so only the model holds it. The weak_ptr
    // first shows when the model lets go of it.
    for (int i = 0; i < 100; ++i) m.SetItems(i, a);
  }
  EXPECT_EQ(m.Items(7), first.lock());
  EXPECT_EQ(m.ListCount(), 1);

  const TItems b = List({"", "a", "b"});
  for (int i = 0; i < 99; ++i) m.SetItems(i, b);
  EXPECT_EQ(m.ListCount(), 2);
  EXPECT_FALSE(first.expired());  // cell 99 still offers it
  m.SetItems(99, nullptr);
  EXPECT_EQ(m.ListCount(), 1);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(m.Items(99), nullptr);
  EXPECT_EQ(m.Items(0), b);

  const TItems c = List({"x"});  // takes the slot the first list left
  m.SetItems(5, c);
  EXPECT_EQ(m.Items(5), c);
  EXPECT_EQ(m.Items(4), b);
}

TEST(CellModel, ColoursAndTheBoundMarkDoNotDisturbEachOther) {
  TCellModel m;
  m.Grow(2);
  m.SetBound(0, true);
  m.SetColors(0, 0x94FF94, 0x0000FF);
  EXPECT_TRUE(m.Bound(0));
  EXPECT_TRUE(m.Colored(0));
  EXPECT_EQ(m.Background(0), 0x94FF94u);
  EXPECT_EQ(m.Foreground(0), 0x0000FFu);
  m.SetBound(0, false);
  EXPECT_EQ(m.Background(0), 0x94FF94u);
  // Only the low 24 bits are kept, so 0xFFFFFFFF becomes 0xFFFFFF. Bound stays false, so the high
  // byte does not set the mark.
  m.SetColors(1, 0xFFFFFFFF, 0);  // only the colour bits are taken
  EXPECT_EQ(m.Background(1), 0xFFFFFFu);
  EXPECT_FALSE(m.Bound(1));
}

}  // namespace
}  // namespace nastro::ui
