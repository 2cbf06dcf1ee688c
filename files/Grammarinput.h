// Grammar of tape files: symbols one after another.
//
//   input = { #WORD | "!" | "#" | ... | "_" }   (the 26 signs, codes 2 to 27)
//
// The alternative is a group, not a rule: every symbol's token node hangs directly
// under the input node. "(", "," and ")" are stray characters here.
#pragma once

#include "files/parser.h"

namespace nastro {

// Codes after the one rule code, in the order the signs first occur above.
inline constexpr TSignTable kGrammarinputSigns = MakeSignTable(2, {kSigns});

struct TGrammarinputRules {
  static constexpr const TSignTable& Signs = kGrammarinputSigns;

  using Start = Rule<1, "input", Rep<Group<WordOrSigns<2, 27>>>>;
};

using TGrammarinputSymbol = TParseNode;
using TGrammarinput = TParser<TGrammarinputRules>;
extern template class TParser<TGrammarinputRules>;

}  // namespace nastro
