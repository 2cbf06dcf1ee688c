// The program and tape grammars: trees of the worked examples, texts accepted and
// refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "files/Grammarinput.h"
#include "files/Grammarsyntax.h"
#include "files/program.h"
#include "files/tape.h"

namespace nastro {
namespace {

TEST(ProgramGrammar, WorkedExampleTree) {
  TGrammarsyntax parser;
  EXPECT_EQ(parser.Parse("(q0,1,q0,1,>)\n(q0,_,q1,_,<)\n"), 1);
  ASSERT_EQ(parser.Root(), 0);
  EXPECT_EQ(parser.Count(), 25);
  EXPECT_EQ(parser.SymbolText(0), "syntax");
  EXPECT_EQ(parser.Node(0).Code, 1);
  EXPECT_EQ(parser.FirstChild(0), 1);
  EXPECT_EQ(parser.NextSibling(1), 13);
  EXPECT_EQ(parser.NextSibling(13), -1);

  struct TToken {
    int32_t Code;
    std::string Text;
  };
  const TToken second[] = {{3, "("}, {kWordToken, "q0"}, {4, ","}, {30, "_"},
                           {4, ","}, {kWordToken, "q1"}, {4, ","}, {30, "_"},
                           {4, ","}, {18, "<"},          {31, ")"}};
  EXPECT_EQ(parser.SymbolText(13), "regola");
  EXPECT_EQ(parser.Node(13).Code, 2);
  int32_t node = parser.FirstChild(13);
  for (const TToken& expected : second) {
    ASSERT_GE(node, 0);
    EXPECT_EQ(parser.Node(node).Code, expected.Code) << expected.Text;
    EXPECT_EQ(parser.SymbolText(node), expected.Text);
    node = parser.NextSibling(node);
  }
  EXPECT_EQ(node, -1);
  EXPECT_EQ(parser.FirstChild(14), -1);  // a token node has no child
}

TEST(ProgramGrammar, AcceptedTexts) {
  struct TCase {
    std::string Text;
    size_t Rules;
  };
  const TCase cases[] = {
      {"", 0},
      {" \n\t\r\n", 0},
      {"(q0,1,q0,1,>)", 1},
      {"( q0 , 1 ,\n q0 ,\t1 , > )\r\n", 1},
      {"(q0,1,q0,1,>)(q0,_,q1,_,<)", 2},
      {"(a,>,b,<,-)", 1},   // movement signs as symbols
      {"(0,10,1,_,-)", 1},  // digit states, a several-character symbol
      {"(Q,!,q,\\,>)", 1},  // first and last but one sign of the symbol table
      {"(q,|,q,},<)", 1},
      {"(q0,1,q0,1,>)\n(q0,1,q0,1,>)\n", 2},  // duplicates load as they are
  };
  for (const TCase& c : cases) {
    const auto rules = ParseProgramText(c.Text);
    ASSERT_TRUE(rules.has_value()) << c.Text;
    EXPECT_EQ(rules->size(), c.Rules) << c.Text;
  }
}

TEST(ProgramGrammar, RefusedTexts) {
  for (const std::string text : {
           "(*,1,q,1,>)",            // a state that is a sign
           "(q,1,q,1,R)",            // a movement other than > < -
           "(q,1,q,1,>)(q,1,q,1,>",  // the last rule lacks its ")"
           "(q,1,q,1,>)x",           // anything but white space after the rules
           "(q,1,q,1,>),",           //
           "(q,\xC3\xA8,q,1,>)",     // a stray byte
           "(q,\",q,1,>)",
           "(q,~,q,1,>)",  // signs of no table
           "(q,(,q,1,>)",
           "(q,,,q,1,>)",    // "(" and "," are never symbols
           "(q,1,q,1,>,>)",  // an extra field
           "(q,1,q,>)",      // a missing field
           "(q r,1,q,1,>)",  // two words where one state goes
           "q,1,q,1,>)",
       })
    EXPECT_FALSE(ParseProgramText(text).has_value()) << text;
}

TEST(ProgramGrammar, ReadsTheFiveFields) {
  const auto rules = ParseProgramText("(q0,1,q0,1,>)\n(q0,_,q1,_,<)\n");
  ASSERT_TRUE(rules.has_value());
  const std::vector<TRule> expected = {{"q0", "1", "q0", "1", ">"}, {"q0", "", "q1", "", "<"}};
  EXPECT_EQ(*rules, expected);
  // Both rules on one line with spaces around every token give the same rules.
  EXPECT_EQ(ParseProgramText(" ( q0 , 1 , q0 , 1 , > ) ( q0 , _ , q1 , _ , < ) "), expected);
}

// ParseEach hands over, one at a time, exactly the top-level subtrees Parse builds.
template <class P>
std::string Subtree(const P& parser, int32_t node) {
  std::string out = std::to_string(parser.Node(node).Code) + ":" + parser.SymbolText(node);
  for (int32_t c = parser.FirstChild(node); c >= 0; c = parser.NextSibling(c))
    out += " " + Subtree(parser, c);
  return out;
}

template <class P>
void ParseEachMatchesParse(const std::string& text) {
  P whole;
  whole.Parse(text);
  std::vector<std::string> expected;
  for (int32_t n = whole.FirstChild(0); n >= 0; n = whole.NextSibling(n))
    expected.push_back(Subtree(whole, n));
  P each;
  std::vector<std::string> handed;
  int32_t most = 0;
  EXPECT_EQ(each.ParseEach(text,
                           [&](const P& p, int32_t node) {
                             handed.push_back(Subtree(p, node));
                             most = std::max(most, p.Count());
                           }),
            1);
  EXPECT_EQ(each.Root(), whole.Root()) << text;
  if (whole.Root() == 0) {
    EXPECT_EQ(handed, expected) << text;
  }
  EXPECT_LE(most, 13) << text;  // one element at a time
}

TEST(ParseEach, HandsOverWhatParseBuilds) {
  for (const std::string text : {"", "(q0,1,q0,1,>)\n(q0,_,q1,_,<)\n", "(a,>,b,<,-)(c,_,d,_,>)\n",
                                 "(q,1,q,1,>)(q,1,q,1,>\n", "(q,1,q,1,>)x\n"})
    ParseEachMatchesParse<TGrammarsyntax>(text);
  for (const std::string text : {"", "1 1 0\n_ 1 x-y\n", "ab(c\n", "a b ~\n"})
    ParseEachMatchesParse<TGrammarinput>(text);
}

TEST(TapeGrammar, TreeHasOneNodePerSymbol) {
  TGrammarinput parser;
  parser.Parse("1 1 0\n_ 1 x-y\n");
  ASSERT_EQ(parser.Root(), 0);
  EXPECT_EQ(parser.Count(), 9);
  EXPECT_EQ(parser.SymbolText(0), "input");
  std::vector<std::pair<int32_t, std::string>> children;
  for (int32_t n = parser.FirstChild(0); n >= 0; n = parser.NextSibling(n))
    children.emplace_back(parser.Node(n).Code, parser.SymbolText(n));
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {kWordToken, "1"}, {kWordToken, "1"}, {kWordToken, "0"}, {27, "_"},
      {kWordToken, "1"}, {kWordToken, "x"}, {10, "-"},         {kWordToken, "y"}};
  EXPECT_EQ(children, expected);
}

TEST(TapeGrammar, AcceptedAndRefusedTexts) {
  struct TCase {
    std::string Text;
    std::optional<std::vector<std::string>> Symbols;
  };
  using V = std::vector<std::string>;
  const TCase cases[] = {
      {"", V{}},
      {" \r\n\t ", V{}},
      {"ab", V{"ab"}},
      {"a b", V{"a", "b"}},
      {"a-b", V{"a", "-", "b"}},
      {"__", V{"", ""}},
      {"A a", V{"A", "a"}},
      {"!#$%&'*+-./:;<=>?@[\\]^{|}_",
       V{"!", "#", "$", "%", "&", "'", "*",  "+", "-", ".", "/", ":", ";",
         "<", "=", ">", "?", "@", "[", "\\", "]", "^", "{", "|", "}", ""}},
      {"ab(c", std::nullopt},  // the word before the stray "(" is not kept either
      {"a,b", std::nullopt},
      {"a)", std::nullopt},
      {"a \xC3\xA8", std::nullopt},
      {"a\x7F", std::nullopt},
      {"a ~", std::nullopt},
      {"a `", std::nullopt},
      {"a \"", std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseTapeText(c.Text), c.Symbols) << c.Text;
}

}  // namespace
}  // namespace nastro
