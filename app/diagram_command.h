// "nastro-run --diagram FILE PROGRAM.mdt": writes the program's state diagram without
// running it.
#pragma once

#include <optional>
#include <string_view>

namespace nastro {

// Nothing when the command line holds no --diagram option; otherwise the command is
// carried out and its exit status returned (0 written, 2 for any error). usage is
// printed after a usage error.
std::optional<int> RunDiagramCommand(int argc, char** argv, std::string_view usage);

}  // namespace nastro
