// nastro-run --storia FILE.png PROGRAMMA [NASTRO]: the run as usual, and its tape's history
// as a picture.
#pragma once

#include <optional>
#include <string>

#include "core/machine.h"

namespace nastro {

// Why "--storia FILE" cannot be written as asked (no name, not a .png); nothing when it can.
inline std::optional<std::string> StoriaFileProblem(const std::string& file) {
  if (file.empty()) return "--storia vuole il nome di un file .png";
  if (!file.ends_with(".png") && !file.ends_with(".PNG"))
    return "la storia si scrive in un file .png, non \"" + file + "\"";
  return std::nullopt;
}

// Writes the picture of the machine's kept history; false after printing why it could not.
// Only in nastro-run-pictures, which links cairo.
bool WriteStoriaOfRun(TMachine& machine, const std::string& file);

}  // namespace nastro
