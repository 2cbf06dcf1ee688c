// Any file through the tape loader: a refused file changes nothing, and a loaded
// tape saves to a file that loads back to the same cells and symbols.
#include <algorithm>
#include <cstdint>
#include <string>

#include "files/errors.h"
#include "files/tape.h"
#include "tests/fuzz/fuzz_check.h"

using namespace nastro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TMachine machine, back;
  // What the last accepted file left in the machine (every pass over the tape
  // walks all its cells, so the state is remembered rather than copied each time).
  static std::string loaded = TapeText(InputCells(machine));
  static std::vector<std::string> symbols = machine.Symbols();
  // Every symbol loaded so far lies below this index: a symbol takes a byte at least.
  static int32_t reach = 0;
  reach = static_cast<int32_t>(std::max<int64_t>(reach, std::min<int64_t>(size + 1, TapeLength)));
  auto workIsInput = [&] {
    for (int32_t i = 0; i < reach; ++i)
      if (machine.WorkCell(i) != machine.InputCell(i)) return false;
    return true;
  };

  const std::string path = fuzz::WriteInput("in.dat", data, size);
  // A file that cannot be read as text (UTF-16 cut in the middle of a character, ...) throws
  // and is refused like one the grammar refuses: nothing may have changed.
  bool accepted = false;
  try {
    accepted = LoadInput(machine, path);
  } catch (const TNastroError&) {
  }
  if (!accepted) {
    FUZZ_CHECK(TapeText(InputCells(machine)) == loaded);
    FUZZ_CHECK(workIsInput());
    FUZZ_CHECK(machine.Symbols() == symbols && machine.HeadPos() == 0);
    return 0;
  }
  loaded = TapeText(InputCells(machine));
  symbols = machine.Symbols();
  FUZZ_CHECK(workIsInput());
  FUZZ_CHECK(machine.HeadPos() == 0);

  // Saved and loaded back: the same cells, moved to start at cell 0, so the text
  // that would be saved again is the same.
  const std::string saved = fuzz::Folder() + "/saved.dat";
  SaveInput(machine, saved);
  FUZZ_CHECK(LoadInput(back, saved));
  FUZZ_CHECK(TapeText(InputCells(back)) == loaded);
  FUZZ_CHECK(back.InputCell(0) == TrimBlanks(back.InputCell(0)));
  // Fewer bytes than cells: no symbol was overwritten by the wrap, so none is lost.
  if (size < static_cast<size_t>(TapeLength)) FUZZ_CHECK(back.Symbols() == symbols);
  return 0;
}
