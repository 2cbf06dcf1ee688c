#include "files/textfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include "files/errors.h"

namespace nastro {

namespace {

// Parsers address bytes with 32-bit positions: no text may grow beyond this,
// whatever limit is set.
constexpr uint64_t kMaxTextSize = INT32_MAX - 16;

uint64_t gFileSizeLimit = kDefaultFileSizeLimit;

// UTF-16 with an odd number of bytes: the last character was cut off.
struct TTruncatedUtf16 {};
constexpr std::string_view kTruncatedUtf16Reason =
    "il file è in UTF-16 ma ha un numero dispari di byte: l'ultimo carattere è troncato";

// Bytes of UTF-8 for the code point, or for U+FFFD in place of a lone half.
void AppendUtf8(char*& out, uint32_t cp) {
  if (cp < 0x80) {
    *out++ = char(cp);
  } else if (cp < 0x800) {
    *out++ = char(0xC0 | cp >> 6);
    *out++ = char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = char(0xE0 | cp >> 12);
    *out++ = char(0x80 | (cp >> 6 & 0x3F));
    *out++ = char(0x80 | (cp & 0x3F));
  } else {
    *out++ = char(0xF0 | cp >> 18);
    *out++ = char(0x80 | (cp >> 12 & 0x3F));
    *out++ = char(0x80 | (cp >> 6 & 0x3F));
    *out++ = char(0x80 | (cp & 0x3F));
  }
}

uint32_t Utf8Length(uint32_t cp) {
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Walks the UTF-16 units of `bytes`, handing every code point to `put` (a lone
// surrogate half and an odd last byte become U+FFFD).
template <class Put>
void EachCodePoint(std::string_view bytes, bool bigEndian, Put&& put) {
  const size_t units = bytes.size() / 2;
  auto unit = [&](size_t i) -> uint32_t {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  constexpr uint32_t kReplacement = 0xFFFD;
  for (size_t i = 0; i < units; ++i) {
    const uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const uint32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        put(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    put(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
  }
  if (bytes.size() % 2 != 0) put(kReplacement);
}

// The UTF-8 length is counted first, in 64 bits, so that the text is allocated
// once and a conversion that would pass `limit` is refused before it is made.
// Nothing when it would.
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian, uint64_t limit) {
  uint64_t length = 0;
  EachCodePoint(bytes, bigEndian, [&](uint32_t cp) { length += Utf8Length(cp); });
  if (length > limit) return std::nullopt;
  std::string out(static_cast<size_t>(length), '\0');
  char* at = out.data();
  EachCodePoint(bytes, bigEndian, [&](uint32_t cp) { AppendUtf8(at, cp); });
  return out;
}

// Line ends made LF in place; the text never grows but for the last LF, for
// which the reader leaves room.
void SplitLinesInPlace(std::string& text) {
  size_t w = 0;
  const size_t n = text.size();
  for (size_t r = 0; r < n; ++r) {
    const char c = text[r];
    if (c == '\r') {
      text[w++] = '\n';
      if (r + 1 < n && text[r + 1] == '\n') ++r;
    } else {
      text[w++] = c;
    }
  }
  text.resize(w);
  if (w > 0 && text[w - 1] != '\n') text += '\n';
}

// UTF-16 saved without a byte-order mark, as some editors do: classroom files are
// almost all ASCII, so every other byte is zero. Nothing when the text does not look
// so; otherwise whether it is big-endian.
std::optional<bool> Utf16WithoutMark(std::string_view raw) {
  const size_t n = std::min<size_t>(raw.size() & ~size_t{1}, 4096);
  if (n < 2) return std::nullopt;
  size_t zeroEven = 0, zeroOdd = 0;
  for (size_t i = 0; i < n; i += 2) {
    zeroEven += raw[i] == '\0';
    zeroOdd += raw[i + 1] == '\0';
  }
  const size_t units = n / 2;
  if (zeroOdd * 2 >= units && zeroEven == 0) return false;
  if (zeroEven * 2 >= units && zeroOdd == 0) return true;
  return std::nullopt;
}

// Drops a recognised mark in place, converting UTF-16 into a new text; a text
// that would outgrow `limit` gives nothing.
bool DecodeInPlace(std::string& text, TByteOrderMarks marks, uint64_t limit) {
  const std::string_view raw = text;
  if (raw.starts_with("\xEF\xBB\xBF")) {
    text.erase(0, 3);
    return true;
  }
  if (marks != TByteOrderMarks::Utf8OrUtf16) return true;
  const bool marked = raw.starts_with("\xFF\xFE") || raw.starts_with("\xFE\xFF");
  const std::optional<bool> unmarked = marked ? std::nullopt : Utf16WithoutMark(raw);
  if (marked || unmarked) {
    const std::string_view units = marked ? raw.substr(2) : raw;
    if (units.size() % 2 != 0) throw TTruncatedUtf16();
    std::optional<std::string> decoded =
        Utf16ToUtf8(units, marked ? raw[0] == '\xFE' : *unmarked, limit);
    if (!decoded) return false;
    text = std::move(*decoded);
    // The room for the last line feed, so that splitting does not copy the text again.
    text.reserve(text.size() + 1);
  }
  return true;
}

struct TFd {
  int Fd = -1;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

std::string ReadAll(const std::string& path, uint64_t limit) {
  // Looked at before opening, and again through the open file: opening a named pipe
  // would wait for a writer, and a device never ends.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) throw FileError("leggere", path, EISDIR);
    throw FileError("leggere", path, kNotRegularReason);
  }
  TFd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.Fd < 0) throw FileError("leggere", path, errno);
  if (::fstat(file.Fd, &st) != 0) throw FileError("leggere", path, errno);
  if (S_ISDIR(st.st_mode)) throw FileError("leggere", path, EISDIR);
  if (!S_ISREG(st.st_mode)) throw FileError("leggere", path, kNotRegularReason);
  if (static_cast<uint64_t>(st.st_size) > limit)
    throw FileError("leggere", path, TooLargeReason(limit));
  // One more byte than the file holds: room for the line feed the splitting adds,
  // and a sign that the file grew while it was read.
  std::string bytes(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t size = 0;
  for (;;) {
    if (size == bytes.size()) {
      if (size > limit) throw FileError("leggere", path, TooLargeReason(limit));
      bytes.resize(std::min<uint64_t>(2 * size, limit + 2));
    }
    const ssize_t n = ::read(file.Fd, bytes.data() + size, bytes.size() - size);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError("leggere", path, errno);
    }
    size += static_cast<size_t>(n);
  }
  if (size > limit) throw FileError("leggere", path, TooLargeReason(limit));
  bytes.resize(size);
  return bytes;
}

bool WriteFully(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == path.npos ? std::string() : path.substr(0, slash + 1);
}

// The path a save replaces: links followed, a dangling one included (the file is
// created where it points), so that the link itself stays.
std::string ResolveTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<size_t>(n) >= link.size()) return target;
    link.resize(static_cast<size_t>(n));
    target = link.starts_with('/') ? link : FolderOf(target) + link;
  }
  throw FileError("scrivere", path, ELOOP);
}

// Whether this user may write the existing file: asked of the system, and for the
// superuser, whom the system lets write anything, read from the permission bits, so
// that a file marked read-only for everyone stays so.
int WriteRefusal(const std::string& target, const struct stat& st) {
  if (::geteuid() == 0) return (st.st_mode & 0222) == 0 ? EACCES : 0;
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return errno;
  return 0;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The temporary file of a save of `name` is ".<name>.nastro-XXXXXX" in its folder.
constexpr std::string_view kTempMark = ".nastro-";

std::string TempPrefix(const std::string& name) {
  // Short enough to stay within the name limit of the folder.
  return "." + name.substr(0, 200) + std::string(kTempMark);
}

// Removes what saves of the same target that were killed midway left behind: this
// user's regular files named like the temporary file of such a save.
void RemoveLeftovers(const std::string& folder, const std::string& prefix) {
  struct TCloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, TCloseDir> dir(::opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    const std::string path = folder + std::string(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      ::unlink(path.c_str());
  }
}

}  // namespace

uint64_t FileSizeLimit() {
  return gFileSizeLimit;
}

void SetFileSizeLimit(uint64_t bytes) {
  gFileSizeLimit = bytes;
}

std::string SplitLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  out.assign(text);
  SplitLinesInPlace(out);
  return out;
}

std::string DecodeText(std::string_view raw, TByteOrderMarks marks) {
  std::string text(raw);
  try {
    if (!DecodeInPlace(text, marks, kMaxTextSize))
      throw std::length_error("text too long");  // beyond any file that can be read
  } catch (const TTruncatedUtf16&) {
    throw TNastroError(
        "Il testo è in UTF-16 ma ha un numero dispari di byte: l'ultimo carattere è troncato.");
  }
  return text;
}

std::string ReadTextFile(const std::string& path, TByteOrderMarks marks) {
  try {
    const uint64_t limit = std::min(FileSizeLimit(), kMaxTextSize);
    std::string text = ReadAll(path, limit);
    // UTF-16 grows by up to a half in UTF-8: the limit holds for the converted text too.
    if (!DecodeInPlace(text, marks, limit)) throw FileError("leggere", path, TooLargeReason(limit));
    SplitLinesInPlace(text);
    return text;
  } catch (const TTruncatedUtf16&) {
    throw FileError("leggere", path, kTruncatedUtf16Reason);
  } catch (const std::bad_alloc&) {
    throw FileError("leggere", path, kOutOfMemoryReason);
  } catch (const std::length_error&) {
    throw FileError("leggere", path, kOutOfMemoryReason);
  }
}

std::optional<TFileIdentity> FileIdentity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return TFileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

void WriteTextFile(const std::string& path, std::string_view text) {
  WriteFileBytes(path, SplitLines(text));
}

void WriteFileBytes(const std::string& path, std::string_view body) {
  const std::string target = ResolveTarget(path);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) throw FileError("scrivere", path, EISDIR);
    if (!S_ISREG(st.st_mode)) throw FileError("scrivere", path, kNotRegularReason);
    if (const int err = WriteRefusal(target, st)) throw FileError("scrivere", path, err);
  }

  const std::string folder = FolderOf(target);
  const std::string prefix = TempPrefix(target.substr(folder.size()));
  std::string temp = folder + prefix + "XXXXXX";
  TFd file{::mkstemp(temp.data())};
  if (file.Fd < 0) throw FileError("scrivere", path, errno);

  auto fail = [&](int err) {
    ::close(file.Fd);
    file.Fd = -1;
    ::unlink(temp.c_str());
    return FileError("scrivere", path, err);
  };
  // The owner first: changing it may clear the set-id bits of the mode.
  if (exists && ::fchown(file.Fd, st.st_uid, st.st_gid) != 0)
    (void)::fchown(file.Fd, static_cast<uid_t>(-1), st.st_gid);  // at least the group, if allowed
  if (::fchmod(file.Fd, exists ? st.st_mode & 07777 : NewFileMode()) != 0 ||
      !WriteFully(file.Fd, body) || ::fsync(file.Fd) != 0)
    throw fail(errno);
  const int fd = file.Fd;
  file.Fd = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw FileError("scrivere", path, err);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw FileError("scrivere", path, err);
  }
  RemoveLeftovers(folder, prefix);
  // Makes the new name itself durable; a failure here leaves a complete file anyway.
  TFd dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.Fd >= 0) ::fsync(dir.Fd);
}

}  // namespace nastro
