// A backtracking recursive-descent parser over a scanner with one token of
// lookahead, building a tree of nodes addressed by index. A grammar plugs in as a
// sign table and a start construct composed from the templates below (Token, Rule,
// Seq, Alt, Group, Rep), so each grammar is written down once, as its table reads.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>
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
// token text), with its first child and its next sibling (-1 for none). The text is
// a view: of the parsed text for a token, of the static rule name for a rule, so
// that a node is small and copied without allocating.
struct TParseNode {
  int32_t Code = 0;
  std::string_view Text;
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
  TParser() = default;
  // Nodes hold views of FText: a copy would point into the original.
  TParser(const TParser&) = delete;
  TParser& operator=(const TParser&) = delete;

  // 1 when the start rule matched, -1 when it did not; Root() tells whether the
  // whole text was read.
  int32_t Parse(std::string text);
  // Parses as Parse does, for a start rule whose body is one repetition, but hands
  // each repeated element to each(parser, node) as soon as it matched (node: the
  // first node it hung under the start rule's node) and then drops its nodes, so
  // that the store never holds more than one element. Root() tells afterwards, as
  // after Parse, whether the whole text was read; the elements handed over before
  // a stray character are then not part of a complete parse.
  template <class Each>
  int32_t ParseEach(std::string text, Each&& each);
  int32_t Root() const { return FRoot; }
  int32_t FirstChild(int32_t node) const { return Valid(node) ? FTree[node].Node.Child : -1; }
  int32_t NextSibling(int32_t node) const { return Valid(node) ? FTree[node].Node.Next : -1; }
  std::string SymbolText(int32_t node) const {
    return Valid(node) ? std::string(FTree[node].Node.Text) : std::string();
  }

  // Building blocks of the matching operations. NewSymbol keeps a view of `text`,
  // which must last as long as the tree: a piece of the parsed text or a static name.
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
  int32_t Pos() const { return FPos; }
  int32_t Token() const { return FToken; }
  std::string_view TokenText() const { return FTokenText; }
  const TParseNode& Node(int32_t node) const { return FTree[node].Node; }

 private:
  bool Valid(int32_t node) const { return node >= 0 && node < FCount; }
  // False for a text too long for 32-bit positions: nothing of it is read.
  bool Start(std::string text);
  unsigned char At(int32_t pos) const { return static_cast<unsigned char>(FText[pos - 1]); }

  std::string FText;
  std::string_view FTokenText;  // always a piece of FText
  // The node store: FCount nodes. Beside each node its parent and its last child,
  // so that linking a child and cutting the store take constant time however many
  // children a node has. Held in fixed blocks, so that growing never moves a node.
  struct TSlot {
    TParseNode Node;
    int32_t Parent = -1;
    int32_t LastChild = -1;
  };
  class TStore {
   public:
    TSlot& operator[](int32_t i) { return FBlocks[i >> kShift][i & kMask]; }
    const TSlot& operator[](int32_t i) const { return FBlocks[i >> kShift][i & kMask]; }
    // Makes slot i usable; i is the count of slots in use.
    void Extend(int32_t i) {
      if ((i >> kShift) == static_cast<int32_t>(FBlocks.size()))
        FBlocks.push_back(std::make_unique<TSlot[]>(size_t{1} << kShift));
    }

   private:
    static constexpr int kShift = 8;
    static constexpr int32_t kMask = (1 << kShift) - 1;
    std::vector<std::unique_ptr<TSlot[]>> FBlocks;
  };
  TStore FTree;
  int32_t FPos = 1;  // counted from 1
  int32_t FLength = 0;
  int32_t FToken = kEndToken;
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
  static constexpr int32_t kCode = Code;
  static constexpr std::string_view kName = Name.View();
  using TBody = Body;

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
  using TElement = Element;

  template <class P>
  static int32_t Match(P& parser, int32_t p) {
    int32_t mark = parser.Count();
    while (Element::Match(parser, p) == 1) mark = parser.Count();
    parser.CutSymbols(mark);
    return 1;
  }
};

// One of several single tokens: matches exactly as Alt<Token<Codes>...> does, since
// at most one of them is the current token, but asks the scanner once, not once per
// option (a tape file is millions of these).
template <int32_t... Codes>
struct AnyToken {
  template <class P>
  static int32_t Match(P& parser, int32_t p) {
    const int32_t token = parser.Token();
    if (!((token == Codes) || ...)) return -1;
    parser.LinkChild(p, parser.MatchToken(token));
    return 1;
  }
};

namespace detail {
template <class Sequence>
struct WordOrCodes;
template <int32_t... Codes>
struct WordOrCodes<std::integer_sequence<int32_t, Codes...>> {
  using Type = AnyToken<kWordToken, Codes...>;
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
bool TParser<G>::Start(std::string text) {
  FText = std::move(text);
  FTokenText = {};
  FPos = 1;
  FToken = kEndToken;
  FTree = {};
  FCount = 0;
  FRoot = -1;
  if (FText.size() >= static_cast<size_t>(INT32_MAX)) {
    FLength = 0;
    return false;
  }
  FLength = static_cast<int32_t>(FText.size());
  NextToken();
  return true;
}

template <class G>
int32_t TParser<G>::Parse(std::string text) {
  if (!Start(std::move(text))) return -1;
  const int32_t result = G::Start::Match(*this, -1);
  if (result == 1 && FPos > FLength) FRoot = 0;
  return result;
}

template <class G>
template <class Each>
int32_t TParser<G>::ParseEach(std::string text, Each&& each) {
  using TStart = typename G::Start;
  using TElement = typename TStart::TBody::TElement;
  if (!Start(std::move(text))) return -1;
  // As Rule<Rep<Element>> matches: the repetition always succeeds, so every element
  // it accepted stays in the tree, and may be handed over at once.
  const int32_t root = NewSymbol(TStart::kCode, TStart::kName);
  while (TElement::Match(*this, root) == 1) {
    each(*this, FirstChild(root));
    CutSymbols(root + 1);
  }
  CutSymbols(root + 1);
  if (FPos > FLength) FRoot = 0;
  return 1;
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
  FTree.Extend(FCount);
  FTree[FCount] = {{code, text, -1, -1}};
  return FCount++;
}

template <class G>
void TParser<G>::LinkChild(int32_t parent, int32_t child) {
  if (parent < 0) return;
  int32_t& last = FTree[parent].LastChild;
  if (last < 0)
    FTree[parent].Node.Child = child;
  else
    FTree[last].Node.Next = child;
  last = child;
  FTree[child].Parent = parent;
}

template <class G>
void TParser<G>::CutSymbols(int32_t count) {
  // Nothing to drop: no node can lead to an index not yet handed out.
  if (count >= FCount) return;
  // Dropped nodes were appended after every kept one, so the single link into them
  // leads to node `count`: from its parent or from its previous sibling.
  for (int32_t i = count - 1; i >= 0; --i) {
    TSlot& slot = FTree[i];
    if (slot.Node.Next == count) {
      slot.Node.Next = -1;
      FTree[slot.Parent].LastChild = i;
      break;
    }
    if (slot.Node.Child == count) {
      slot.Node.Child = -1;
      slot.LastChild = -1;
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
