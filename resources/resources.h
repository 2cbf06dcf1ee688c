#pragma once

#include <cstddef>
#include <string>

namespace nastro {

// Bytes of a file built into the program, alive for the whole run.
struct TEmbeddedFile {
  const unsigned char* Data;
  std::size_t Size;
};

TEmbeddedFile IconPng();    // 32x32 RGBA PNG
TEmbeddedFile SplashPng();  // 640x480 RGBA PNG

// Absolute path of the Italian help page: the installed copy when the program runs installed,
// else the copy in the source tree (running from the build folder).
std::string HelpPagePath();

}  // namespace nastro
