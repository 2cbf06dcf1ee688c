// Grammar of program files: one parenthesised rule of five fields after another.
//
//   syntax = { regola }
//   regola = "(" #WORD "," symbol "," #WORD "," symbol "," movement ")"
//   symbol = #WORD | "!" | "#" | ... | "_"      (the 26 signs, codes 5 to 30)
//   movement = ">" | "<" | "-"
//
// symbol and movement are groups, not rules: the matched token hangs directly
// under its regola node. A file of n rules parses into 12 n + 1 nodes.
#pragma once

#include "files/parser.h"

namespace nastro {

// Codes after the two rule codes, in the order the signs first occur above.
inline constexpr TSignTable kGrammarsyntaxSigns = MakeSignTable(3, {"(", ",", kSigns, ")"});

struct TGrammarsyntaxRules {
  static constexpr const TSignTable& Signs = kGrammarsyntaxSigns;
  template <char C>
  using S = Sign<kGrammarsyntaxSigns, C>;

  using Symbol = Group<WordOrSigns<5, 30>>;
  using Movement = Group<Alt<S<'>'>, S<'<'>, S<'-'>>>;
  using Regola = Rule<
      2, "regola",
      Seq<S<'('>, Word, S<','>, Symbol, S<','>, Word, S<','>, Symbol, S<','>, Movement, S<')'>>>;
  using Start = Rule<1, "syntax", Rep<Regola>>;
};

using TGrammarsyntaxSymbol = TParseNode;
using TGrammarsyntax = TParser<TGrammarsyntaxRules>;
extern template class TParser<TGrammarsyntaxRules>;

}  // namespace nastro
