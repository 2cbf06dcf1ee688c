// nastro-run --storia FILE.png PROGRAMMA [NASTRO]: the run as usual, and its tape's history
// as a picture.
#pragma once

#include <optional>
#include <string>

#include "core/machine.h"

namespace nastro {

// Why "--storia FILE" cannot be written as asked (no name, not a .png); nothing when it can.
std::optional<std::string> StoriaFileProblem(const std::string& file);

// Writes the picture of the machine's kept history; false after printing why it could not.
bool WriteStoriaOfRun(TMachine& machine, const std::string& file);

}  // namespace nastro
