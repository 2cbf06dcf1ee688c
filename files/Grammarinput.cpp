/*
 * Checks at compile time the sign codes the tape grammar expects, with parentheses and comma
 * getting none, and instantiates its parser once here.
 */
#include "files/Grammarinput.h"

namespace nastro {

static_assert(kGrammarinputSigns['!'] == 2 && kGrammarinputSigns['-'] == 10 &&
              kGrammarinputSigns['\\'] == 21 && kGrammarinputSigns['|'] == 25 &&
              kGrammarinputSigns['_'] == 27 && kGrammarinputSigns['('] == 0 &&
              kGrammarinputSigns[','] == 0 && kGrammarinputSigns[')'] == 0);

template class TParser<TGrammarinputRules>;

}  // namespace nastro
