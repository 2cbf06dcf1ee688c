// A backtracking recursive-descent parser over a scanner with one token of
// lookahead, building a tree of nodes addressed by index. A grammar plugs in as a
// sign table and a start construct composed from the templates below (Token, Rule,
// Seq, Alt, Group, Rep), so each grammar is written down once, as its table reads.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.h"

namespace nastro {

// Token code of the end of the text and of a stray character.
inline constexpr int32_t kEndToken = -1;
// Token code of a word: a run of letters and digits.
inline constexpr int32_t kWordToken = 100001;

// Token code of every byte that is a sign of the grammar; 0 for all other bytes.
using TSignTable = std::array<int32_t, 256>;

// Numbers the signs from firstCode on, in the order they are listed.
constexpr TSignTable MakeSignTable(int32_t firstCode,
                                   std::initializer_list<std::string_view> signs) {
  TSignTable table{};
  int32_t code = firstCode;
  for (std::string_view run : signs)
    for (char c : run) table[static_cast<unsigned char>(c)] = code++;
  return table;
}

// One node: a matched rule (rule code, rule name) or a matched token (token code,
// token text), with its first child and its next sibling (-1 for none).
struct TParseNode {
  int32_t Code = 0;
  std::string Text;
  int32_t Next = -1;
  int32_t Child = -1;
};

// Position, token code and token text: enough to put the scanner back exactly.
struct TScannerState {
  int32_t Pos = 1;
  int32_t Token = kEndToken;
  std::string_view TokenText;
};

// The parser for one grammar. TGrammar gives `static constexpr const TSignTable&
// Signs` and `using Start`, the start rule.
template <class TGrammar>
class TParser {
 public:
  // 1 when the start rule matched, -1 when it did not; Root() tells whether the
  // whole text was read.
  int32_t Parse(std::string text);
  int32_t Root() const { return FRoot; }
  int32_t FirstChild(int32_t node) const { return Valid(node) ? FTree[node].Child : -1; }
  int32_t NextSibling(int32_t node) const { return Valid(node) ? FTree[node].Next : -1; }
  std::string SymbolText(int32_t node) const {
    return Valid(node) ? FTree[node].Text : std::string();
  }

  // Building blocks of the matching operations.
  void NextToken();
  int32_t NewSymbol(int32_t code, std::string_view text);
  void LinkChild(int32_t parent, int32_t child);
  void CutSymbols(int32_t count);
  int32_t MatchToken(int32_t code);
  TScannerState SaveScanner() const { return {FPos, FToken, FTokenText}; }
  void RestoreScanner(const TScannerState& s) {
    FPos = s.Pos;
    FToken = s.Token;
    FTokenText = s.TokenText;
  }

  // Read access for the walk and for checks.
  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  int32_t Pos() const { return FPos; }
  int32_t Token() const { return FToken; }
  std::string_view TokenText() const { return FTokenText; }
  const TParseNode& Node(int32_t node) const { return FTree[node]; }

 private:
  bool Valid(int32_t node) const { return node >= 0 && node < FCount; }
  unsigned char At(int32_t pos) const { return static_cast<unsigned char>(FText[pos - 1]); }

  std::string FText;
  std::string_view FTokenText;  // always a piece of FText
  std::vector<TParseNode> FTree;
  // Beside each node: its parent and its last child, so that linking a child and
  // cutting the store take constant time however many children a node has.
  struct TLinks {
    int32_t Parent = -1;
    int32_t LastChild = -1;
  };
  std::vector<TLinks> FLinks;
  int32_t FPos = 1;  // counted from 1
  int32_t FLength = 0;
  int32_t FToken = kEndToken;
  int32_t FCapacity = 0;
  int32_t FCount = 0;
  int32_t FRoot = -1;
};

// ---- Constructs. Each one matches under the parent node p and answers 1 or -1.

// A token element: a sign by its code, or kWordToken.
template <int32_t Code>
struct Token {
  template <class P>
  static int32_t Match(P& parser, int32_t p) {
    const TScannerState saved = parser.SaveScanner();
    const int32_t node = parser.MatchToken(Code);
    if (node < 0) {
      parser.RestoreScanner(saved);
      return -1;
    }
    parser.LinkChild(p, node);
    return 1;
  }
};
using Word = Token<kWordToken>;

// The token of sign c in a sign table.
template <const TSignTable& Signs, char C>
requires(Signs[static_cast<unsigned char>(C)] !=
         0) using Sign = Token<Signs[static_cast<unsigned char>(C)]>;

// A rule's name as a template argument.
template <size_t N>
struct TRuleName {
  char Text[N]{};
  constexpr TRuleName(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) Text[i] = s[i];
  }
  constexpr std::string_view View() const { return {Text, N - 1}; }
};

// A rule: its node hangs under p and holds whatever its body matched; when the
// body fails the node and everything below it go.
template <int32_t Code, TRuleName Name, class Body>
struct Rule {
  template <class P>
  static int32_t Match(P& parser, int32_t p) {
    const int32_t mark = parser.Count();
    const int32_t node = parser.NewSymbol(Code, Name.View());
    parser.LinkChild(p, node);
    const TScannerState saved = parser.SaveScanner();
    if (Body::Match(parser, node) == 1) return 1;
    parser.RestoreScanner(saved);
    parser.CutSymbols(mark);
    return -1;
  }
};

// Elements in order; stops at the first that fails. Nodes its matched elements
// appended stay until an enclosing rule or repetition cuts them.
template <class... Elements>
struct Seq {
  template <class P>
  static int32_t Match(P& parser, int32_t p) {
    const TScannerState saved = parser.SaveScanner();
    if ((... && (Elements::Match(parser, p) == 1))) return 1;
    parser.RestoreScanner(saved);
    return -1;
  }
};

// The first option that matches decides.
template <class... Options>
struct Alt {
  template <class P>
  static int32_t Match(P& parser, int32_t p) {
    const TScannerState saved = parser.SaveScanner();
    const bool matched =
        (... || (Options::Match(parser, p) == 1 || (parser.RestoreScanner(saved), false)));
    return matched ? 1 : -1;
  }
};

// Parentheses: matching and restoring exactly as a sequence of one element.
template <class Inner>
using Group = Seq<Inner>;

// Zero or more times; the element must consume a token whenever it matches.
template <class Element>
struct Rep {
  template <class P>
  static int32_t Match(P& parser, int32_t p) {
    int32_t mark = parser.Count();
    while (Element::Match(parser, p) == 1) mark = parser.Count();
    parser.CutSymbols(mark);
    return 1;
  }
};

namespace detail {
template <class Sequence>
struct WordOrCodes;
template <int32_t... Codes>
struct WordOrCodes<std::integer_sequence<int32_t, Codes...>> {
  using Type = Alt<Word, Token<Codes>...>;
};
template <int32_t First, class Sequence>
struct Shift;
template <int32_t First, int32_t... I>
struct Shift<First, std::integer_sequence<int32_t, I...>> {
  using Type = std::integer_sequence<int32_t, First + I...>;
};
}  // namespace detail

// A word, or one of the signs with codes First to Last, tried in this order.
template <int32_t First, int32_t Last>
using WordOrSigns = typename detail::WordOrCodes<typename detail::Shift<
    First, std::make_integer_sequence<int32_t, Last - First + 1>>::Type>::Type;

// ---- Parser operations.

template <class G>
int32_t TParser<G>::Parse(std::string text) {
  FText = std::move(text);
  FTokenText = {};
  FPos = 1;
  FLength = static_cast<int32_t>(FText.size());
  FToken = kEndToken;
  FTree.clear();
  FLinks.clear();
  FCapacity = 0;
  FCount = 0;
  FRoot = -1;
  NextToken();
  const int32_t result = G::Start::Match(*this, -1);
  if (result == 1 && FPos > FLength) FRoot = 0;
  return result;
}

template <class G>
void TParser<G>::NextToken() {
  while (FPos <= FLength && At(FPos) <= 32) ++FPos;
  if (FPos > FLength) {
    FToken = kEndToken;
    return;
  }
  const unsigned char c = At(FPos);
  if (const int32_t sign = G::Signs[c]; sign != 0) {
    FToken = sign;
    FTokenText = std::string_view(FText).substr(FPos - 1, 1);
    ++FPos;
  } else if (IsWordChar(c)) {
    const int32_t start = FPos;
    while (FPos <= FLength && IsWordChar(At(FPos))) ++FPos;
    FToken = kWordToken;
    FTokenText = std::string_view(FText).substr(start - 1, FPos - start);
  } else {
    FToken = kEndToken;  // a stray character: the scanner stays in front of it
  }
}

template <class G>
int32_t TParser<G>::NewSymbol(int32_t code, std::string_view text) {
  if (FCount == FCapacity) {
    FCapacity = 2 * FCapacity + 1000;
    FTree.resize(FCapacity);
    FLinks.resize(FCapacity);
  }
  TParseNode& node = FTree[FCount];
  node.Code = code;
  node.Text.assign(text);
  node.Next = node.Child = -1;
  FLinks[FCount] = {};
  return FCount++;
}

template <class G>
void TParser<G>::LinkChild(int32_t parent, int32_t child) {
  if (parent < 0) return;
  int32_t& last = FLinks[parent].LastChild;
  if (last < 0)
    FTree[parent].Child = child;
  else
    FTree[last].Next = child;
  last = child;
  FLinks[child].Parent = parent;
}

template <class G>
void TParser<G>::CutSymbols(int32_t count) {
  // Nothing to drop: no node can lead to an index not yet handed out.
  if (count >= FCount) return;
  // Dropped nodes were appended after every kept one, so the single link into them
  // leads to node `count`: from its parent or from its previous sibling.
  for (int32_t i = count - 1; i >= 0; --i) {
    if (FTree[i].Next == count) {
      FTree[i].Next = -1;
      FLinks[FLinks[i].Parent].LastChild = i;
      break;
    }
    if (FTree[i].Child == count) {
      FTree[i].Child = -1;
      FLinks[i].LastChild = -1;
      break;
    }
  }
  FCount = count;
}

template <class G>
int32_t TParser<G>::MatchToken(int32_t code) {
  if (FToken != code) return -1;
  const int32_t node = NewSymbol(FToken, FTokenText);
  NextToken();
  return node;
}

}  // namespace nastro
