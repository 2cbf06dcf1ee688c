// File names on save, rule rows in the grid, the first state after a load, the strip's range.
#include "ui/logic/program_and_tape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nastro::ui {
namespace {

// WithExtension swaps only a suffix from the last dot of the final path part: "a.b.c" gives
// "a.b.mdt", the dot in "dir.d" is ignored, and ".hidden" just gains ".mdt".
TEST(WindowRules, WithExtensionForcesTheFileNamesOwnExtension) {
  struct TCase {
    std::string Name, Expected;
  };
  const TCase cases[] = {
      {"prog", "prog.mdt"},
      {"prog.txt", "prog.mdt"},
      {"prog.mdt", "prog.mdt"},
      {"a.b.c", "a.b.mdt"},
      {"/tmp/dir.d/prog", "/tmp/dir.d/prog.mdt"},
      {"/tmp/.hidden", "/tmp/.hidden.mdt"},
      {".hidden", ".hidden.mdt"},
      {"/tmp/dir/prog.old", "/tmp/dir/prog.mdt"},
  };
  for (const TCase& c : cases) EXPECT_EQ(WithExtension(c.Name, ".mdt"), c.Expected) << c.Name;
}

TEST(WindowRules, FirstStateAfterLoadIsTheFirstNonEmptyRuleState) {
  EXPECT_EQ(FirstStateAfterLoad({}), nullptr);
  // The first rule has an empty state and is passed over, so "q0" from the second rule is the
  // expected pick.
  const std::vector<TRule> rules = {
      {"", "1", "q", "1", ">"}, {"q0", "", "q1", "1", "<"}, {"q1", "", "q1", "", "-"}};
  const std::string* first = FirstStateAfterLoad(rules);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, "q0");
}

TEST(WindowRules, StripRangeCoversTheContentAndAtLeast31Cells) {
  struct TCase {
    const char* Name;
    TTapeRun Content;
    TStripRange Expected;
  };
  // Each expected triple is the start, the start plus the larger of the length and 31, and that
  // end capped at TapeLength: {5, 3} gives 36, and {TapeLength - 10, 5} gives TapeLength + 21,
  // capped to TapeLength.
  const TCase cases[] = {
      {"blank tape", {0, 1}, {0, 31, 31}},
      {"short content", {5, 3}, {5, 36, 36}},
      {"long content", {2, 100}, {2, 102, 102}},
      {"near the end: capped at the tape",
       {TapeLength - 10, 5},
       {TapeLength - 10, TapeLength + 21, TapeLength}},
      {"across index 0", {TapeLength - 2, 40}, {TapeLength - 2, TapeLength + 38, TapeLength}},
      {"the whole tape", {0, TapeLength}, {0, TapeLength, TapeLength}},
  };
  for (const TCase& c : cases) EXPECT_EQ(StripRange(c.Content), c.Expected) << c.Name;
}

}  // namespace
}  // namespace nastro::ui
