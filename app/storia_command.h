// nastro-run --storia FILE.png PROGRAMMA [NASTRO]: the run as usual, and its tape's history
// as a picture.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/machine.h"

namespace nastro {

// Takes "--storia FILE" or "--storia=FILE" out of the arguments (before a "--"), leaving the
// others for the run's own reading. An error text when the value is missing or empty.
std::optional<std::string> TakeStoriaOption(std::vector<char*>& args,
                                            std::optional<std::string>& file);

// Whether the arguments name a command that makes no run (--check, --diagram).
bool StoriaWithoutRun(const std::vector<char*>& args);

// Writes the picture of the machine's kept history; false after printing why it could not.
bool WriteStoriaOfRun(TMachine& machine, const std::string& file);

}  // namespace nastro
