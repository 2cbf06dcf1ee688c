// Text files read and written whole, the way the loaders and writers need them:
// every line handed back followed by one line feed, and writes that either replace
// the whole file or leave the old one untouched.
#pragma once

#include <string>
#include <string_view>

namespace nastro {

// Which byte-order marks a reader recognises at the start of a file.
enum class TByteOrderMarks {
  Utf8,         // a UTF-8 mark is dropped; anything else is kept byte for byte
  Utf8OrUtf16,  // also UTF-16 LE or BE with a mark, converted to UTF-8
};

// The text split into lines at CR, LF or CR LF, each line followed by one LF.
// A line break at the very end does not start another line; "" stays "".
std::string SplitLines(std::string_view text);

// Drops a recognised byte-order mark and converts UTF-16 to UTF-8.
std::string DecodeText(std::string_view raw, TByteOrderMarks marks);

// The file's whole text, decoded and split as above. Throws TNastroError.
std::string ReadTextFile(const std::string& path, TByteOrderMarks marks);

// Writes SplitLines(text), without a byte-order mark, through a temporary file in
// the same folder that is synced and renamed over the target: on any failure the
// old file is intact and no temporary file remains. Throws TNastroError.
void WriteTextFile(const std::string& path, std::string_view text);

}  // namespace nastro
