/*
 * Checks text cleaning: a table of typed texts and what NormalizeCellText keeps, that any kept
 * text is empty or passes IsToken, that cleaning twice changes nothing, and that TrimBlanks strips
 * bytes up to 32 only at the ends.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace nastro {
namespace {

const struct {
  const char* Typed;
  const char* Kept;
} kCleaning[] = {
    {"q1", "q1"},     {"q 1", "qX1"},   {"a-b", "aXb"}, {"->", "-"},
    {"<<", "<"},      {"(x", ""},       {"_", "_"},     {"citt\xc3\xa0", "cittXX"},
    {"\xc3\xa8", ""}, {"  q1\t", "q1"}, {"", ""},       {" \n ", ""},
    {"9z_", "9zX"},   {"\\abc", "\\"},  {"\"x", ""},    {"Q", "Q"},
};

TEST(NormalizeCellText, Table) {
  for (const auto& c : kCleaning) EXPECT_EQ(NormalizeCellText(c.Typed), c.Kept) << c.Typed;
}

TEST(NormalizeCellText, CleanedTextIsAToken) {
  for (const auto& c : kCleaning) {
    const std::string kept = NormalizeCellText(c.Typed);
    EXPECT_TRUE(kept.empty() || IsToken(kept)) << c.Typed;
  }
}

TEST(NormalizeCellText, IsStable) {
  for (const auto& c : kCleaning) {
    const std::string once = NormalizeCellText(c.Typed);
    EXPECT_EQ(NormalizeCellText(once), once) << c.Typed;
  }
  // Each nonzero byte value is placed on both sides of "a", so stability is checked for every such
  // byte.
  for (int b = 1; b < 256; ++b) {
    const std::string typed = std::string(1, char(b)) + "a" + char(b);
    const std::string once = NormalizeCellText(typed);
    EXPECT_EQ(NormalizeCellText(once), once) << b;
  }
}

TEST(TrimBlanks, RemovesEveryByteUpTo32AtBothEnds) {
  EXPECT_EQ(TrimBlanks("\x01\t a b \x1f\x20"), "a b");
  // 0x7f lies above 32, so it stays.
  EXPECT_EQ(TrimBlanks("\x7f"), "\x7f");
  EXPECT_EQ(TrimBlanks("   "), "");
}

}  // namespace
}  // namespace nastro
