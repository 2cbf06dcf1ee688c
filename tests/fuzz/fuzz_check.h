// What the fuzz targets share: a failed property stops the run with a trap, and the
// loader targets write their input to files in a folder of their own.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/files/temp_dir.h"

#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      __builtin_trap();                                                                      \
    }                                                                                        \
  } while (0)

namespace nastro::fuzz {

// A folder removed when the process ends.
inline const std::string& Folder() {
  static const test::TTempDir folder;
  return folder.Path();
}

inline std::string WriteInput(std::string_view name, const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/" + std::string(name);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace nastro::fuzz
