// Any text as a case file: refused with a message naming the file, or read into cases
// whose inputs and expected tapes read back unchanged as they are shown.
#include <cstdint>
#include <string>

#include "files/cases.h"
#include "files/errors.h"
#include "files/tape.h"
#include "tests/fuzz/fuzz_check.h"

using namespace nastro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TCaseFile file;
  try {
    file = ParseCaseFile(text, "f.casi");
  } catch (const TNastroError& e) {
    FUZZ_CHECK(std::string_view(e.what()).starts_with("Il file di casi \"f.casi\""));
    return 0;
  }
  FUZZ_CHECK(!file.Cases.empty());
  int line = 0;
  for (const TCase& c : file.Cases) {
    FUZZ_CHECK(c.Line > line);
    line = c.Line;
    FUZZ_CHECK(c.Input.size() <= static_cast<size_t>(TapeLength));
    FUZZ_CHECK(c.Points >= 0 && c.Points <= kMaxCasePoints);
    FUZZ_CHECK((c.Expect == TCaseExpect::Reference) == c.FromReference);
    FUZZ_CHECK(!c.FromReference || file.ReferenceLine != 0);
    // The input as shown reads back as the same cells.
    const auto input = ParseTapeText(CaseInputText(c));
    FUZZ_CHECK(input.has_value());
    FUZZ_CHECK(TCells(*input) == c.Input ||
               (c.Input.empty() && *input == std::vector<std::string>{""}));
    if (c.Expect == TCaseExpect::Tape) {
      const auto tape = ParseTapeText(ShowTape(c.Tape));
      FUZZ_CHECK(tape.has_value() && SymbolsAsTapeCells(*tape) == c.Tape);
    }
  }
  return 0;
}
