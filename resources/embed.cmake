# Writes a C++ source holding the bytes of two PNG files, so the program needs no picture files
# at run time. Run with -P; inputs: ICON, SPLASH (PNG paths), OUTPUT (the .cpp to write).

function(nastro_byte_array path var)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Sixteen bytes per line keeps the generated file readable in a debugger (CMake's regular
  # expressions have no {n}, so the pattern is spelled out).
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  set(${var} "${bytes}" PARENT_SCOPE)
endfunction()

nastro_byte_array("${ICON}" icon_bytes)
nastro_byte_array("${SPLASH}" splash_bytes)

set(text "// Generated at build time from the PNG files in resources/; do not edit.
#include \"resources/resources.h\"

namespace nastro {
namespace {
const unsigned char kIcon[] = {
    ${icon_bytes}};
const unsigned char kSplash[] = {
    ${splash_bytes}};
}  // namespace

TEmbeddedFile IconPng() { return {kIcon, sizeof kIcon}; }
TEmbeddedFile SplashPng() { return {kSplash, sizeof kSplash}; }

}  // namespace nastro
")

file(WRITE "${OUTPUT}" "${text}")
