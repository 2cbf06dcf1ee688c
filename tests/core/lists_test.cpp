/*
 * Tests how TMachine keeps its symbol and state lists: each name is trimmed of surrounding blanks
 * and control bytes, blank and repeated names are refused, and entries stay sorted by unsigned
 * byte order after a leading empty entry. One table of add cases drives both lists. Further tests
 * check that adding many names at once matches adding them one by one, that clearing keeps the
 * empty entry, and that ListsVersion grows only when a list really changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/machine.h"

namespace nastro {
namespace {

// A numbered name; built by appending, which GCC 12 does not misreport under -Wrestrict.
std::string Name(const char* prefix, int64_t n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

using Strings = std::vector<std::string>;

// Results[i] is the expected return for Added[i]. List includes the empty entry that every list
// starts with.
struct TAddCase {
  const char* Name;
  Strings Added;
  std::vector<bool> Results;
  Strings List;  // the list afterwards, for symbols and states alike
};

// The order compares bytes: "10" comes before "9" because '1' < '9', "_" (0x5F) falls between "Z"
// and "z", and a lead byte of 0xC3 sorts after 'z' only when bytes are compared unsigned.
const TAddCase kAddCases[] = {
    {"TrimsAndRejectsRepeat", {"  a ", "a"}, {true, false}, {"", "a"}},
    {"ControlBytesTrimmed", {"\t x\n", "x\r"}, {true, false}, {"", "x"}},
    {"InnerBlanksKept", {"a b", "ab"}, {true, true}, {"", "a b", "ab"}},
    {"EmptyAndBlankRefused", {"", "   ", "\t"}, {false, false, false}, {""}},
    {"InsertedInOrder", {"c", "b", "a"}, {true, true, true}, {"", "a", "b", "c"}},
    {"CaseSensitiveUpperFirst", {"a", "A"}, {true, true}, {"", "A", "a"}},
    {"OrdinalNotNumeric", {"9", "10"}, {true, true}, {"", "10", "9"}},
    {"ShorterPrefixFirst", {"ab", "a"}, {true, true}, {"", "a", "ab"}},
    {"DigitsUpperLowerSigns",
     {"z", "Z", "0", "_"},
     {true, true, true, true},
     {"", "0", "Z", "_", "z"}},
    {"BytesAboveAsciiAreUnsigned", {"\xc3\xa8", "z"}, {true, true}, {"", "z", "\xc3\xa8"}},
};

void PrintTo(const TAddCase& c, std::ostream* os) {
  *os << c.Name;
}

class AddTest : public testing::TestWithParam<TAddCase> {};

TEST_P(AddTest, Symbols) {
  TMachine m;
  const TAddCase& c = GetParam();
  for (size_t i = 0; i < c.Added.size(); ++i)
    EXPECT_EQ(m.AddSymbol(c.Added[i]), c.Results[i]) << "adding '" << c.Added[i] << "'";
  EXPECT_EQ(m.Symbols(), c.List);
  // Adding to one list leaves the other holding only its empty entry.
  EXPECT_EQ(m.States(), Strings{""});
}

TEST_P(AddTest, States) {
  TMachine m;
  const TAddCase& c = GetParam();
  for (size_t i = 0; i < c.Added.size(); ++i)
    EXPECT_EQ(m.AddState(c.Added[i]), c.Results[i]) << "adding '" << c.Added[i] << "'";
  EXPECT_EQ(m.States(), c.List);
  EXPECT_EQ(m.Symbols(), Strings{""});
}

INSTANTIATE_TEST_SUITE_P(Lists, AddTest, testing::ValuesIn(kAddCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Lists, StartWithTheEmptyEntryOnly) {
  TMachine m;
  EXPECT_EQ(m.Symbols(), Strings{""});
  EXPECT_EQ(m.States(), Strings{""});
}

TEST(Lists, ManyNamesStaySortedAndDistinct) {
  TMachine m;
  Strings added;
  for (int i = 0; i < 200; ++i) {
    // 37 and 101 are coprime, so the 200 values cover all 101 names, and 99 of them come twice;
    // the repeats must be ignored.
    std::string name = Name("s", (i * 37) % 101);
    m.AddSymbol(name);
    added.push_back(name);
  }
  added.push_back("");
  std::sort(added.begin(), added.end());
  added.erase(std::unique(added.begin(), added.end()), added.end());
  EXPECT_EQ(m.Symbols(), added);
}

TEST(Lists, AddingManyAtOnceEqualsAddingOneByOne) {
  const std::vector<std::string_view> names = {" b", "a", "", "  ", "b", "A", "10", "9", "a\t"};
  TMachine one, many;
  one.AddSymbol("z");
  many.AddSymbol("z");
  for (std::string_view n : names) {
    one.AddSymbol(n);
    one.AddState(n);
  }
  // The bulk adds must also trim " b" and "a\t" onto names already present and skip "" and "  ".
  const uint64_t before = many.ListsVersion();
  many.AddSymbols(names);
  many.AddStates(names);
  EXPECT_EQ(many.Symbols(), one.Symbols());
  EXPECT_EQ(many.States(), one.States());
  EXPECT_GT(many.ListsVersion(), before);
  const uint64_t after = many.ListsVersion();
  // Both names are already present after trimming, so nothing changes and the version stays the
  // same.
  many.AddSymbols({"a", " b"});
  EXPECT_EQ(many.ListsVersion(), after);
}

TEST(Lists, ClearLeavesTheEmptyEntry) {
  TMachine m;
  m.AddSymbol("a");
  m.AddState("q");
  m.ClearSymbols();
  EXPECT_EQ(m.Symbols(), Strings{""});
  EXPECT_EQ(m.States(), (Strings{"", "q"}));
  m.ClearStates();
  EXPECT_EQ(m.States(), Strings{""});
  // Once the list is cleared, "a" counts as new again.
  EXPECT_TRUE(m.AddSymbol("a"));
}

TEST(Lists, VersionGrowsOnlyWhenAListChanges) {
  TMachine m;
  uint64_t v = m.ListsVersion();
  auto changed = [&] {
    const bool grew = m.ListsVersion() > v;
    v = m.ListsVersion();
    return grew;
  };
  m.AddSymbol("a");
  EXPECT_TRUE(changed());
  // " a" trims to "a", which is already present. On the next add, "" is refused as blank.
  m.AddSymbol(" a");
  EXPECT_FALSE(changed());
  m.AddState("");
  EXPECT_FALSE(changed());
  m.AddState("q");
  EXPECT_TRUE(changed());
  m.ClearSymbols();
  EXPECT_TRUE(changed());
  m.ClearStates();
  EXPECT_TRUE(changed());
}

}  // namespace
}  // namespace nastro
