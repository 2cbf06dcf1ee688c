#include "files/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "files/errors.h"

namespace nastro {

namespace {

// Parsers address bytes with 32-bit positions.
constexpr size_t kMaxFileSize = INT32_MAX - 16;

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | cp >> 6);
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | cp >> 12);
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | cp >> 18);
    out += char(0x80 | (cp >> 12 & 0x3F));
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2);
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
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
  }
  if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
  return out;
}

struct TFd {
  int Fd = -1;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

std::string ReadAll(const std::string& path) {
  TFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.Fd < 0) throw FileError("leggere", path, errno);
  struct stat st {};
  if (::fstat(file.Fd, &st) != 0) throw FileError("leggere", path, errno);
  if (S_ISDIR(st.st_mode)) throw FileError("leggere", path, EISDIR);
  std::string bytes;
  if (S_ISREG(st.st_mode)) {
    if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) throw FileError("leggere", path, EFBIG);
    bytes.reserve(static_cast<size_t>(st.st_size));
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.Fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError("leggere", path, errno);
    }
    if (bytes.size() + static_cast<size_t>(n) > kMaxFileSize)
      throw FileError("leggere", path, EFBIG);
    bytes.append(buffer, static_cast<size_t>(n));
  }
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

// A link named as the target is kept: the file it leads to is replaced.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (real) return real.get();
  }
  return path;
}

mode_t NewFileMode(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string SplitLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = text.find_first_of("\r\n", i);
    if (end == text.npos) {
      out.append(text.substr(i));
      out += '\n';
      break;
    }
    out.append(text.substr(i, end - i));
    out += '\n';
    i = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return out;
}

std::string DecodeText(std::string_view raw, TByteOrderMarks marks) {
  if (raw.starts_with("\xEF\xBB\xBF")) return std::string(raw.substr(3));
  if (marks == TByteOrderMarks::Utf8OrUtf16) {
    if (raw.starts_with("\xFF\xFE")) return Utf16ToUtf8(raw.substr(2), false);
    if (raw.starts_with("\xFE\xFF")) return Utf16ToUtf8(raw.substr(2), true);
  }
  return std::string(raw);
}

std::string ReadTextFile(const std::string& path, TByteOrderMarks marks) {
  return SplitLines(DecodeText(ReadAll(path), marks));
}

void WriteTextFile(const std::string& path, std::string_view text) {
  const std::string body = SplitLines(text);
  const std::string target = ResolveTarget(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw FileError("scrivere", path, EISDIR);

  const size_t slash = target.rfind('/');
  const std::string folder = slash == target.npos ? "." : target.substr(0, slash + 1);
  const std::string name = slash == target.npos ? target : target.substr(slash + 1);
  // Hidden, and short enough to stay within the name limit of the folder.
  std::string temp =
      (slash == target.npos ? std::string() : folder) + "." + name.substr(0, 200) + ".XXXXXX";
  TFd file{::mkstemp(temp.data())};
  if (file.Fd < 0) throw FileError("scrivere", path, errno);

  auto fail = [&](int err) {
    ::close(file.Fd);
    file.Fd = -1;
    ::unlink(temp.c_str());
    return FileError("scrivere", path, err);
  };
  if (::fchmod(file.Fd, NewFileMode(target)) != 0 || !WriteFully(file.Fd, body) ||
      ::fsync(file.Fd) != 0)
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
  // Makes the new name itself durable; a failure here leaves a complete file anyway.
  TFd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.Fd >= 0) ::fsync(dir.Fd);
}

}  // namespace nastro
