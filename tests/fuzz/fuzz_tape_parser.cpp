// Any text through the tape grammar: the tree is well formed, and the symbols of a
// text that parses, written in the tape-file form, read back unchanged.
#include <cstdint>
#include <string>
#include <vector>

#include "files/Grammarinput.h"
#include "files/tape.h"
#include "files/textfile.h"
#include "tests/fuzz/fuzz_check.h"

using namespace nastro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  TGrammarinput parser;
  parser.Parse(SplitLines(text));
  for (int32_t i = 0; i < parser.Count(); ++i) {
    const TParseNode& node = parser.Node(i);
    FUZZ_CHECK(node.Next == -1 || (node.Next > i && node.Next < parser.Count()));
    FUZZ_CHECK(node.Child == -1 || (node.Child > i && node.Child < parser.Count()));
  }

  const auto symbols = ParseTapeText(text);
  FUZZ_CHECK(symbols.has_value() == (parser.Root() == 0));
  FUZZ_CHECK(TapeTextProblem(text).has_value() == !symbols.has_value());
  if (!symbols) return 0;
  FUZZ_CHECK(parser.Count() == static_cast<int32_t>(symbols->size() + 1));
  // The symbols read one at a time are the children of the whole tree.
  size_t k = 0;
  for (int32_t n = parser.FirstChild(0); n >= 0; n = parser.NextSibling(n), ++k)
    FUZZ_CHECK((*symbols)[k] == (parser.SymbolText(n) == "_" ? "" : parser.SymbolText(n)));

  std::string written;
  for (const std::string& s : *symbols) {
    FUZZ_CHECK(s.empty() || IsToken(s));
    written += s.empty() ? "_" : s;
    written += ' ';
  }
  FUZZ_CHECK(ParseTapeText(written) == symbols);
  return 0;
}
