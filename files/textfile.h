// Text files read and written whole, the way the loaders and writers need them:
// every line handed back followed by one line feed, and writes that either replace
// the whole file or leave the old one untouched. Only regular files are read or
// replaced: a named pipe, a device or a socket is refused before anything waits on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nastro {

// Which byte-order marks a reader recognises at the start of a file.
enum class TByteOrderMarks {
  Utf8,         // a UTF-8 mark is dropped; anything else is kept byte for byte
  Utf8OrUtf16,  // also UTF-16 LE or BE with a mark, converted to UTF-8
};

// Files larger than this are refused before they are read: no classroom program
// or tape comes near it, and a load needs a few times the file's size in memory.
inline constexpr uint64_t kDefaultFileSizeLimit = uint64_t{256} << 20;
// The limit in force (tests lower it to try the refusal on small files).
uint64_t FileSizeLimit();
void SetFileSizeLimit(uint64_t bytes);

// The text split into lines at CR, LF or CR LF, each line followed by one LF.
// A line break at the very end does not start another line; "" stays "".
std::string SplitLines(std::string_view text);

// Drops a recognised byte-order mark and converts UTF-16 to UTF-8.
std::string DecodeText(std::string_view raw, TByteOrderMarks marks);

// The file's whole text, decoded and split as above. Throws TNastroError: the file
// cannot be read, is not a regular file, is larger than FileSizeLimit() (before
// reading or after converting UTF-16), or there is not memory enough for it.
std::string ReadTextFile(const std::string& path, TByteOrderMarks marks);

// Writes SplitLines(text), without a byte-order mark, through a temporary file in
// the same folder that is synced and renamed over the target: on any failure the
// old file is intact and no temporary file remains. A symbolic link is followed
// and stays; the replaced file keeps its mode and, where allowed, its owner. An
// existing target that is not a regular file, or that its permission bits do not
// let this user write, is refused. Temporary files that interrupted saves of the
// same target left behind are removed. Throws TNastroError.
void WriteTextFile(const std::string& path, std::string_view text);

// What tells two names of one file apart from two files: device and inode, symbolic
// links followed. Nothing when the name leads to no file.
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool operator==(const TFileIdentity&) const = default;
};
std::optional<TFileIdentity> FileIdentity(const std::string& path);

// Writes `bytes` as they are (no line splitting), in the same safe way as WriteTextFile.
void WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace nastro
