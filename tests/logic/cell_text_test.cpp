// Typed symbols, texts cut for showing, the order of the focus groups.
#include "ui/logic/cell_text.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/logic/focus_groups.h"

namespace nastro::ui {
namespace {

TEST(CellText, ALoneUnderscoreTypedAsASymbolIsTheBlank) {
  struct TCase {
    std::string Typed, Kept;
  };
  const TCase cases[] = {
      {"_", ""},  {" _ ", ""}, {"__", ""},  // a sign keeps itself alone: still the blank
      {"_x", ""}, {"1", "1"},  {"a_b", "aXb"}, {"-", "-"}, {"q 1", "qX1"}, {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(CleanTypedSymbol(c.Typed), c.Kept) << c.Typed;
}

TEST(CellText, ALongTextIsCutOnACharacterBoundaryWithAnEllipsis) {
  EXPECT_EQ(ShownText("q0", 4), "q0");
  EXPECT_EQ(ShownText("abcd", 4), "abcd");
  EXPECT_EQ(ShownText("abcde", 4), "abcd…");
  // "à" is two bytes: a cut through it drops it whole.
  EXPECT_EQ(ShownText("abcàx", 4), "abc…");
  EXPECT_EQ(ShownText("abàcd", 4), "abà…");
  const std::string huge(10'000'000, 'q');
  const std::string shown = ShownText(huge);
  EXPECT_EQ(shown.size(), kShownTextBytes + std::string("…").size());
  EXPECT_EQ(shown.substr(0, kShownTextBytes), huge.substr(0, kShownTextBytes));
}

TEST(CellText, CtrlTabGoesRoundTheGroupsBothWays) {
  TFocusGroup g = TFocusGroup::RunButtons;
  const TFocusGroup order[] = {TFocusGroup::Commands,     TFocusGroup::Grid,
                               TFocusGroup::RowButtons,   TFocusGroup::InitialState,
                               TFocusGroup::StripButtons, TFocusGroup::Strip,
                               TFocusGroup::RunButtons};
  for (const TFocusGroup next : order) {
    EXPECT_EQ(NextFocusGroup(next, true), g);
    g = NextFocusGroup(g, false);
    EXPECT_EQ(g, next);
  }
}

}  // namespace
}  // namespace nastro::ui
