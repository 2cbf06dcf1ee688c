// Any text through the program grammar: the tree is well formed, and the rules of a
// text that parses are written and read back unchanged.
#include <cstdint>
#include <string>

#include "files/Grammarsyntax.h"
#include "files/program.h"
#include "files/textfile.h"
#include "tests/fuzz/fuzz_check.h"

using namespace nastro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  TGrammarsyntax parser;
  parser.Parse(SplitLines(text));
  for (int32_t i = 0; i < parser.Count(); ++i) {
    const TParseNode& node = parser.Node(i);
    FUZZ_CHECK(node.Next == -1 || (node.Next > i && node.Next < parser.Count()));
    FUZZ_CHECK(node.Child == -1 || (node.Child > i && node.Child < parser.Count()));
  }

  const auto rules = ParseProgramText(text);
  FUZZ_CHECK(rules.has_value() == (parser.Root() == 0));
  // The error's position is found exactly for the texts the parser refuses.
  FUZZ_CHECK(ProgramTextProblem(text).has_value() == !rules.has_value());
  if (!rules) return 0;
  FUZZ_CHECK(parser.Count() == static_cast<int32_t>(12 * rules->size() + 1));
  // The rules read one at a time are the rules of the whole tree.
  size_t r = 0;
  for (int32_t regola = parser.FirstChild(0); regola >= 0;
       regola = parser.NextSibling(regola), ++r) {
    std::string field[11];
    int k = 0;
    for (int32_t n = parser.FirstChild(regola); n >= 0 && k < 11; n = parser.NextSibling(n))
      field[k++] = parser.SymbolText(n);
    const TRule& rule = (*rules)[r];
    FUZZ_CHECK(rule.CurState == field[1] && rule.NextState == field[5] && rule.Move == field[9]);
    FUZZ_CHECK(rule.ReadSym == (field[3] == "_" ? "" : field[3]));
    FUZZ_CHECK(rule.WriteSym == (field[7] == "_" ? "" : field[7]));
  }

  const std::string saved = ProgramText(*rules);  // a loaded program can always be saved
  const auto back = ParseProgramText(saved);
  FUZZ_CHECK(back.has_value() && *back == *rules);
  FUZZ_CHECK(ProgramText(*back) == saved);
  return 0;
}
