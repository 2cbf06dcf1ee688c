/*
 * Checks at compile time that the program grammar's sign table gives each punctuation mark and
 * sign its expected code and the double quote none, and instantiates its parser once here.
 */
#include "files/Grammarsyntax.h"

namespace nastro {

static_assert(kGrammarsyntaxSigns['('] == 3 && kGrammarsyntaxSigns[','] == 4 &&
              kGrammarsyntaxSigns['!'] == 5 && kGrammarsyntaxSigns['-'] == 13 &&
              kGrammarsyntaxSigns['<'] == 18 && kGrammarsyntaxSigns['>'] == 20 &&
              kGrammarsyntaxSigns['\\'] == 24 && kGrammarsyntaxSigns['_'] == 30 &&
              kGrammarsyntaxSigns[')'] == 31 && kGrammarsyntaxSigns['"'] == 0);

template class TParser<TGrammarsyntaxRules>;

}  // namespace nastro
