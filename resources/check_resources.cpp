// Checks that the pictures built into the program are whole PNG files of the expected size and
// kind, and that the help page can be found. Exits non-zero with a message on the first fault.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "resources/resources.h"

namespace {

// Reads four bytes as an unsigned big-endian integer, the byte order PNG uses for chunk lengths
// and IHDR fields; bytes 00 00 02 80 give 640.
std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// One picture to check: a name used in every message, the embedded bytes, and the width and height
// its IHDR must declare.
struct TPictureCase {
  const char* Name;
  nastro::TEmbeddedFile File;
  std::uint32_t Width;
  std::uint32_t Height;
};

// Runs the checks in order and returns false at the first failed one, after printing why. The size
// test must come first: it guarantees 8 + 8 + 13 + 4 + 12 = 45 bytes, so the reads up to offset 25
// and of the last 12 bytes all stay inside the data.
bool CheckPng(const TPictureCase& c) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static const unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  const unsigned char* d = c.File.Data;
  // Signature, then IHDR: length 13, type, width, height, bit depth, colour type.
  if (d == nullptr || c.File.Size < 8 + 8 + 13 + 4 + sizeof kEnd) {
    std::fprintf(stderr, "%s: too short (%zu bytes)\n", c.Name, c.File.Size);
    return false;
  }
  if (std::memcmp(d, kSignature, sizeof kSignature) != 0) {
    std::fprintf(stderr, "%s: no PNG signature\n", c.Name);
    return false;
  }
  if (BigEndian32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) {
    std::fprintf(stderr, "%s: first chunk is not IHDR\n", c.Name);
    return false;
  }
  // Width and height open the IHDR data, at offsets 16 and 20: past the 8-byte signature and the
  // chunk's 4-byte length and 4-byte type.
  const std::uint32_t width = BigEndian32(d + 16);
  const std::uint32_t height = BigEndian32(d + 20);
  if (width != c.Width || height != c.Height) {
    std::fprintf(stderr, "%s: %ux%u, expected %ux%u\n", c.Name, width, height, c.Width, c.Height);
    return false;
  }
  // The IHDR byte after the height is the bit depth and the next is the colour type; 6 is RGBA, so
  // each pixel takes four 8-bit samples.
  const unsigned bitDepth = d[24];
  const unsigned colourType = d[25];
  if (bitDepth != 8 || colourType != 6) {
    std::fprintf(stderr, "%s: bit depth %u colour type %u, expected 8-bit RGBA (6)\n", c.Name,
                 bitDepth, colourType);
    return false;
  }
  // A cut-off embedding would lose the end chunk.
  if (std::memcmp(d + c.File.Size - sizeof kEnd, kEnd, sizeof kEnd) != 0) {
    std::fprintf(stderr, "%s: does not end with IEND\n", c.Name);
    return false;
  }
  return true;
}

// Takes the path HelpPagePath picks and reads the whole file. It passes only if the path is
// absolute, the file can be read and the text holds an html tag whose lang is "it".
bool CheckHelpPage() {
  const std::string path = nastro::HelpPagePath();
  if (!std::filesystem::path(path).is_absolute()) {
    std::fprintf(stderr, "help page path is not absolute: %s\n", path.c_str());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stream that could not be opened is neither good nor at its end, so a missing or unreadable
  // file stops here.
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "help page cannot be read: %s\n", path.c_str());
    return false;
  }
  if (text.find("<html lang=\"it\"") == std::string::npos) {
    std::fprintf(stderr, "help page is not the Italian HTML page: %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main() {
  const TPictureCase pictures[] = {
      {"icon", nastro::IconPng(), 32, 32},
      {"splash", nastro::SplashPng(), 640, 480},
  };
  bool ok = true;
  // CheckPng runs before the && reads ok, so a fault in one picture does not skip the checks that
  // follow. Every picture and the help page are checked, and all their faults are printed.
  for (const TPictureCase& c : pictures) ok = CheckPng(c) && ok;
  ok = CheckHelpPage() && ok;
  if (ok) std::printf("resources: ok, help page %s\n", nastro::HelpPagePath().c_str());
  return ok ? 0 : 1;
}
