// nastro-run --compare REFERENCE.mdt PROGRAM...: every program against the teacher's
// own solution on every input up to a length, with the first counterexample.
#pragma once

#include <string_view>

#include "app/cli.h"

namespace nastro {

// The command's entry in the runner's table of commands.
const cli::TCommand& CompareCommand();

// Runs the whole --compare command: 0 every program agrees with the reference on
// every input, 4 some does not (or does not load), 2 a reference that does not load,
// a bad command line or memory running out.
int RunCompareCommand(const cli::TArguments& args, std::string_view usage);

}  // namespace nastro
