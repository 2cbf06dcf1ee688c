// Any file through the program loader: a refused file changes nothing, and a loaded
// program saves to a file that loads back to the same rules and lists.
#include <cstdint>
#include <string>

#include "files/errors.h"
#include "files/program.h"
#include "tests/fuzz/fuzz_check.h"

using namespace nastro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TMachine machine, back;
  const std::string path = fuzz::WriteInput("in.mdt", data, size);

  const std::vector<TRule> rulesBefore = machine.Rules();
  const std::vector<std::string> statesBefore = machine.States(), symbolsBefore = machine.Symbols();
  const std::string initialBefore = machine.FInitialState;
  // A file that cannot be read as text (UTF-16 cut in the middle of a character, ...) throws
  // and is refused like one the grammar refuses: nothing may have changed.
  bool loaded = false;
  try {
    loaded = LoadProgram(machine, path);
  } catch (const TNastroError&) {
  }
  if (!loaded) {
    FUZZ_CHECK(machine.Rules() == rulesBefore && machine.States() == statesBefore &&
               machine.Symbols() == symbolsBefore && machine.FInitialState == initialBefore);
    return 0;
  }

  const std::string saved = fuzz::Folder() + "/saved.mdt";
  SaveProgram(machine.Rules(), saved);
  back.FInitialState = machine.FInitialState;
  FUZZ_CHECK(LoadProgram(back, saved));
  FUZZ_CHECK(back.Rules() == machine.Rules());
  FUZZ_CHECK(back.States() == machine.States());
  FUZZ_CHECK(back.Symbols() == machine.Symbols());
  FUZZ_CHECK(back.FInitialState == machine.FInitialState);
  return 0;
}
