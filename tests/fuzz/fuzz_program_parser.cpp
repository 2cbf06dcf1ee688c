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
  if (!rules) return 0;
  FUZZ_CHECK(parser.Count() == static_cast<int32_t>(12 * rules->size() + 1));

  const std::string saved = ProgramText(*rules);  // a loaded program can always be saved
  const auto back = ParseProgramText(saved);
  FUZZ_CHECK(back.has_value() && *back == *rules);
  FUZZ_CHECK(ProgramText(*back) == saved);
  return 0;
}
