// The parser framework on small grammars of its own: scanner, node store,
// constructs and accessors.
#include "files/parser.h"

#include <gtest/gtest.h>

namespace nastro {
namespace {

inline constexpr TSignTable kTestSigns = MakeSignTable(10, {"+-*"});

template <char C>
using S = Sign<kTestSigns, C>;

// Matches nothing: leaves the scanner on the first token for the scanner tests.
struct TNothing {
  static constexpr const TSignTable& Signs = kTestSigns;
  using Start = Rule<1, "s", Rep<Token<999>>>;
};

// s = { pair | plus },  pair = "+" #WORD "-",  plus = "+" #WORD
struct TRules {
  static constexpr const TSignTable& Signs = kTestSigns;
  using Start = Rule<
      1, "s",
      Rep<Alt<Rule<2, "pair", Seq<S<'+'>, Word, S<'-'>>>, Rule<3, "plus", Seq<S<'+'>, Word>>>>>;
};

// s = { ( "+" #WORD "-" | "+" #WORD ) }: the same without rules around the options.
struct TBareOptions {
  static constexpr const TSignTable& Signs = kTestSigns;
  using Start = Rule<1, "s", Rep<Group<Alt<Seq<S<'+'>, Word, S<'-'>>, Seq<S<'+'>, Word>>>>>;
};

// s = { pair },  pair = "+" #WORD "-"
struct TPairs {
  static constexpr const TSignTable& Signs = kTestSigns;
  using Start = Rule<1, "s", Rep<Rule<2, "pair", Seq<S<'+'>, Word, S<'-'>>>>>;
};

struct TToken {
  int32_t Code;
  std::string Text;
  int32_t Pos;  // read position behind the token
};

std::vector<TToken> Scan(const std::string& text, int limit = 8) {
  TParser<TNothing> parser;
  parser.Parse(text);
  std::vector<TToken> tokens;
  for (int i = 0; i < limit && parser.Token() != kEndToken; ++i, parser.NextToken())
    tokens.push_back({parser.Token(), std::string(parser.TokenText()), parser.Pos()});
  return tokens;
}

TEST(Scanner, SplitsWordsAndSigns) {
  struct TCase {
    std::string Text;
    std::vector<std::string> Tokens;
  };
  const TCase cases[] = {
      {"ab cd", {"ab", "cd"}},
      {"abcd", {"abcd"}},
      {"a+b", {"a", "+", "b"}},
      {"++", {"+", "+"}},
      {" \t\r\n\x01 Q1\x1f-", {"Q1", "-"}},
      {"Ab aB", {"Ab", "aB"}},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> texts;
    for (const TToken& t : Scan(c.Text)) texts.push_back(t.Text);
    EXPECT_EQ(texts, c.Tokens) << c.Text;
  }
}

TEST(Scanner, CodesAndPositionsCountFromOne) {
  const std::vector<TToken> tokens = Scan(" ab+\n-*");
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].Code, kWordToken);
  EXPECT_EQ(tokens[0].Pos, 4);  // " ab" consumed: next byte is number 4
  EXPECT_EQ(tokens[1].Code, 10);
  EXPECT_EQ(tokens[1].Pos, 5);
  EXPECT_EQ(tokens[2].Code, 11);
  EXPECT_EQ(tokens[3].Code, 12);
  EXPECT_EQ(tokens[3].Pos, 8);
}

TEST(Scanner, StopsInFrontOfAStrayCharacter) {
  // A stray byte: non-ASCII, DEL, quote, backquote, tilde, a sign of no table here.
  for (const std::string stray : {"\xC3\xA8", "\x7F", "\"", "`", "~", "!", "(", "\x80", "\xFF"}) {
    TParser<TNothing> parser;
    parser.Parse("ab " + stray + " cd");
    parser.NextToken();  // past "ab"
    EXPECT_EQ(parser.Token(), kEndToken) << stray;
    EXPECT_EQ(parser.Pos(), 4) << stray;
    EXPECT_EQ(parser.TokenText(), "ab") << stray;
    parser.NextToken();
    EXPECT_EQ(parser.Token(), kEndToken) << stray;
    EXPECT_EQ(parser.Pos(), 4) << stray;
  }
}

TEST(Parse, EmptyOrWhiteTextIsComplete) {
  for (const std::string text : {"", " ", "\n\r\t \x01"}) {
    TParser<TRules> parser;
    EXPECT_EQ(parser.Parse(text), 1);
    EXPECT_EQ(parser.Root(), 0);
    EXPECT_EQ(parser.Count(), 1);
    EXPECT_EQ(parser.FirstChild(0), -1);
    EXPECT_EQ(parser.SymbolText(0), "s");
  }
}

TEST(Parse, RootOnlyWhenTheWholeTextWasRead) {
  struct TCase {
    std::string Text;
    int32_t Root;
  };
  const TCase cases[] = {
      {"+a-\n", 0},
      {"+a", 0},
      {"+a+b- +c\n", 0},
      {"+a-x\n", -1},  // a word where no option starts
      {"+a+\n", -1},   // an unfinished last item
      {"+a ~", -1},    // a stray character
      {"-\n", -1},
      // Judged by the read position alone: scanning the lookahead "x" reached the
      // end. This is why loaders end every line, the last included, with LF.
      {"+a-x", 0},
  };
  for (const TCase& c : cases) {
    TParser<TRules> parser;
    EXPECT_EQ(parser.Parse(c.Text), 1) << c.Text;
    EXPECT_EQ(parser.Root(), c.Root) << c.Text;
  }
}

// The tree as "text(children) text(...)" for comparison.
template <class P>
std::string Dump(const P& parser, int32_t node) {
  std::string out = parser.SymbolText(node);
  if (parser.FirstChild(node) < 0) return out;
  out += '(';
  for (int32_t c = parser.FirstChild(node); c >= 0; c = parser.NextSibling(c)) {
    out += Dump(parser, c);
    if (parser.NextSibling(c) >= 0) out += ' ';
  }
  return out + ')';
}

TEST(Constructs, FailedRuleLeavesNeitherNodesNorLinks) {
  TParser<TRules> parser;
  parser.Parse("+a +b- +c");
  EXPECT_EQ(parser.Root(), 0);
  // "+a" first tried as a pair: that rule's node and tokens were cut before plus.
  EXPECT_EQ(Dump(parser, 0), "s(plus(+ a) pair(+ b -) plus(+ c))");
  EXPECT_EQ(parser.Count(), 1 + 3 + 4 + 3);
  EXPECT_EQ(parser.Node(1).Code, 3);
  EXPECT_EQ(parser.Node(4).Code, 2);
}

TEST(Constructs, FailingRuleRestoresScannerAndStore) {
  TParser<TPairs> parser;
  parser.Parse("+a- +b");  // the second pair lacks its "-"
  EXPECT_EQ(parser.Root(), -1);
  EXPECT_EQ(parser.Count(), 5);
  EXPECT_EQ(Dump(parser, 0), "s(pair(+ a -))");
  EXPECT_EQ(parser.NextSibling(1), -1);
  // Back in front of the second "+", lookahead included.
  EXPECT_EQ(parser.Token(), 10);
  EXPECT_EQ(parser.Pos(), 6);
}

TEST(Constructs, NextOptionStartsFromTheSameToken) {
  // Without a rule around it, a failed option's matched tokens stay in the store:
  // only the scanner goes back, and the second option matches the same "+" again.
  TParser<TBareOptions> parser;
  parser.Parse("+a");
  EXPECT_EQ(parser.Root(), 0);
  EXPECT_EQ(Dump(parser, 0), "s(+ a + a)");
}

TEST(NodeStore, KeepsEveryNodeAsItGrowsAndStartsEmptyOnEachParse) {
  TParser<TNothing> parser;
  parser.Parse("");
  EXPECT_EQ(parser.Count(), 1);
  for (const int32_t count : {1000, 1001, 3000, 3001}) {
    while (parser.Count() < count) parser.NewSymbol(5, "x");
    EXPECT_EQ(parser.Count(), count);
  }
  EXPECT_EQ(parser.Node(3000).Text, "x");
  parser.Parse("");  // starts again from an empty store
  EXPECT_EQ(parser.Count(), 1);
}

TEST(NodeStore, LinkAndCut) {
  TParser<TNothing> parser;
  parser.Parse("");  // node 0: s
  const int32_t a = parser.NewSymbol(5, "a");
  const int32_t b = parser.NewSymbol(5, "b");
  const int32_t b1 = parser.NewSymbol(5, "b1");
  parser.LinkChild(0, a);
  parser.LinkChild(0, b);
  parser.LinkChild(b, b1);
  parser.LinkChild(-1, b1);  // no parent: nothing happens
  EXPECT_EQ(Dump(parser, 0), "s(a b(b1))");

  parser.CutSymbols(b1);  // the only child of b: b's Child goes
  EXPECT_EQ(parser.Count(), 3);
  EXPECT_EQ(parser.FirstChild(b), -1);
  parser.CutSymbols(b);  // a later sibling: a's Next goes
  EXPECT_EQ(parser.NextSibling(a), -1);
  EXPECT_EQ(Dump(parser, 0), "s(a)");

  // Children linked after a cut follow the kept ones.
  parser.LinkChild(0, parser.NewSymbol(5, "c"));
  parser.LinkChild(a, parser.NewSymbol(5, "a1"));
  EXPECT_EQ(Dump(parser, 0), "s(a(a1) c)");
  parser.CutSymbols(a);  // the first child: the parent's Child goes
  EXPECT_EQ(parser.Count(), 1);
  EXPECT_EQ(parser.FirstChild(0), -1);
  parser.LinkChild(0, parser.NewSymbol(5, "d"));
  EXPECT_EQ(Dump(parser, 0), "s(d)");
}

TEST(NodeStore, MatchTokenConsumesOnlyTheExpectedToken) {
  TParser<TNothing> parser;
  parser.Parse("ab +");
  EXPECT_EQ(parser.MatchToken(10), -1);
  EXPECT_EQ(parser.Count(), 1);
  EXPECT_EQ(parser.Token(), kWordToken);
  const int32_t node = parser.MatchToken(kWordToken);
  EXPECT_EQ(node, 1);
  EXPECT_EQ(parser.Node(node).Code, kWordToken);
  EXPECT_EQ(parser.Node(node).Text, "ab");
  EXPECT_EQ(parser.Token(), 10);
}

TEST(Accessors, OutOfRangeGivesMinusOneAndEmptyText) {
  TParser<TRules> parser;
  parser.Parse("+a");
  const int32_t count = parser.Count();
  for (const int32_t index : {-1, -2, count, count + 1, 1 << 30}) {
    EXPECT_EQ(parser.FirstChild(index), -1) << index;
    EXPECT_EQ(parser.NextSibling(index), -1) << index;
    EXPECT_EQ(parser.SymbolText(index), "") << index;
  }
  // A slot beyond the count but inside the capacity is not a node either.
  parser.CutSymbols(1);
  EXPECT_EQ(parser.SymbolText(1), "");
}

}  // namespace
}  // namespace nastro
