// Reading and writing whole text files: line ends, byte-order marks, atomic
// replacement and the Italian failure messages.
#include "files/textfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "files/errors.h"
#include "tests/files/temp_dir.h"

namespace nastro {
namespace {

using test::TTempDir;

// Each of "\r\n", a lone "\r" and "\n" ends one line, and a last line without an end gets "\n".
// For example, "\r\r\n" is an empty line ended by "\r" followed by one ended by "\r\n". Empty
// input stays empty, and a NUL byte is kept as an ordinary character.
TEST(SplitLines, EveryLineEndsInOneLineFeed) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a", "a\n"},
      {"a\n", "a\n"},
      {"a\r\n", "a\n"},
      {"a\r", "a\n"},
      {"a\r\nb\rc\nd", "a\nb\nc\nd\n"},
      {"\n\n", "\n\n"},
      {"\r\n\r\n", "\n\n"},
      {"a\n\r\nb", "a\n\nb\n"},
      {"\r\r\n", "\n\n"},
      {std::string("a\0b", 3), std::string("a\0b\n", 4)},
  };
  // Streaming the input into the failure message shows which case failed.
  for (const auto& [text, lines] : cases) EXPECT_EQ(SplitLines(text), lines) << text;
}

TEST(DecodeText, ByteOrderMarks) {
  struct TCase {
    std::string Raw;
    TByteOrderMarks Marks;
    std::string Text;
  };
  using enum TByteOrderMarks;
  // The explicit length of 8 is needed because the literals hold zero bytes, which would otherwise
  // end the string early.
  const std::string le(
      "\xFF\xFE"
      "a\0 \0b\0",
      8),
      be("\xFE\xFF\0a\0 \0b", 8);
  // The UTF-8 mark is stripped under both settings, but only at offset 0. The UTF-16 marks are
  // honoured only with Utf8OrUtf16; under Utf8 the bytes pass through untouched. The è case
  // decodes the single unit E8 00 to the two UTF-8 bytes C3 A8. In the pair case, two units
  // combine into one four-byte character.
  const TCase cases[] = {
      {"\xEF\xBB\xBF"
       "a b",
       Utf8, "a b"},
      {"\xEF\xBB\xBF"
       "a b",
       Utf8OrUtf16, "a b"},
      {"a\xEF\xBB\xBF", Utf8OrUtf16, "a\xEF\xBB\xBF"},  // only at the very start
      {le, Utf8OrUtf16, "a b"},
      {be, Utf8OrUtf16, "a b"},
      {le, Utf8, le},  // programs know only the UTF-8 mark
      {std::string("\xFF\xFE\xE8\0", 4), Utf8OrUtf16, "\xC3\xA8"},                    // è
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), Utf8OrUtf16, "\xF0\x9F\x98\x80"},  // a pair
      {std::string("\xFF\xFE\x00\xD8"
                   "a\0",
                   6),
       Utf8OrUtf16,
       "\xEF\xBF\xBD"
       "a"},  // lone half
      // Without a mark, recognised by the zero bytes of ASCII text.
      {std::string("(\0a\0,\0", 6), Utf8OrUtf16, "(a,"},
      {std::string("\0(\0a\0,\0\n", 8), Utf8OrUtf16, "(a,\n"},
      {std::string("(\0a\0", 4), Utf8, std::string("(\0a\0", 4)},
      {std::string("a\0\0b", 4), Utf8OrUtf16, std::string("a\0\0b", 4)},  // neither order
  };
  // A markless input that has zeros at both even and odd offsets matches neither byte order, so it
  // is returned unchanged.
  for (const TCase& c : cases) EXPECT_EQ(DecodeText(c.Raw, c.Marks), c.Text) << c.Raw;
  // An odd last byte: the last character was cut off, which is said, not guessed.
  for (const std::string odd : {std::string("\xFF\xFE"
                                            "a\0b",
                                            5),
                                std::string("a\0b\0c", 5)})
    EXPECT_THROW(DecodeText(odd, Utf8OrUtf16), TNastroError);
}

TEST(ReadTextFile, DecodesAndSplits) {
  TTempDir dir;
  const std::string path = dir.Write("t.dat",
                                     "\xEF\xBB\xBF"
                                     "a\r\nb");
  // Checks that both steps apply in order: the mark is removed, "\r\n" becomes "\n", and the
  // unended "b" gets its "\n".
  EXPECT_EQ(ReadTextFile(path, TByteOrderMarks::Utf8), "a\nb\n");
}

TEST(ReadTextFile, FailuresNameTheFileAndTheReason) {
  TTempDir dir;
  // A missing parent folder gives the same reason as a missing file, and reading a folder gives
  // its own reason.
  const std::pair<std::string, std::string> cases[] = {
      {dir.File("missing.mdt"), "file o cartella inesistente"},
      {dir.Path(), "è una cartella"},
      {dir.File("missing/x.mdt"), "file o cartella inesistente"},
  };
  for (const auto& [path, reason] : cases) {
    try {
      ReadTextFile(path, TByteOrderMarks::Utf8);
      // This is reached only when no exception was thrown. It records the path, and the loop goes
      // on to the next case.
      ADD_FAILURE() << path;
    } catch (const TNastroError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Impossibile leggere il file \"" + path + "\": " + reason + ".");
    }
  }
}

TEST(WriteTextFile, WritesLinesWithLineFeedsOnly) {
  TTempDir dir;
  WriteTextFile(dir.File("a.mdt"), "x\r\ny\rz");
  EXPECT_EQ(dir.Read("a.mdt"), "x\ny\nz\n");
  // An empty text gives an empty file rather than a single "\n". The Entries check then shows that
  // no temporary file was left beside it.
  WriteTextFile(dir.File("a.mdt"), "");  // replaces, and empties
  EXPECT_EQ(dir.Read("a.mdt"), "");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.mdt"});
}

// Writing through a symbolic link replaces the file the link points to. The link stays a link, and
// the target keeps mode 0640.
TEST(WriteTextFile, KeepsModeAndLinks) {
  TTempDir dir;
  dir.Write("real.dat", "old\n");
  ASSERT_EQ(::chmod(dir.File("real.dat").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.dat", dir.File("link.dat").c_str()), 0);
  WriteTextFile(dir.File("link.dat"), "new");
  EXPECT_EQ(dir.Read("real.dat"), "new\n");
  struct stat st {};
  ASSERT_EQ(::lstat(dir.File("link.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(dir.File("real.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(WriteTextFile, FolderAsTargetOrMissingFolderLeavesNothingBehind) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  dir.Write("sub/keep.dat", "keep\n");
  const std::pair<std::string, std::string> cases[] = {
      {dir.File("sub"), "è una cartella"},
      {dir.File("nowhere/x.dat"), "file o cartella inesistente"},
  };
  for (const auto& [path, reason] : cases) {
    try {
      WriteTextFile(path, "x");
      ADD_FAILURE() << path;
    } catch (const TNastroError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Impossibile scrivere il file \"" + path + "\": " + reason + ".");
    }
  }
  // Neither failure left a temporary file, and the existing folder's content is untouched.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"sub"});
  EXPECT_EQ(dir.Read("sub/keep.dat"), "keep\n");
}

TEST(WriteTextFile, ReadOnlyFolderKeepsTheOldFile) {
  // The superuser can create files in a folder without write permission, so the refusal this test
  // expects would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TTempDir dir;
  dir.Write("a.mdt", "old\n");
  // Mode 0555 stops new files from being created in the folder. Write permission is given back
  // before the checks, and also so that the TTempDir destructor can delete a.mdt.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  EXPECT_THROW(WriteTextFile(dir.File("a.mdt"), "new"), TNastroError);
  ::chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(dir.Read("a.mdt"), "old\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.mdt"});
}

TEST(WriteTextFile, FailureWhileWritingKeepsTheOldFile) {
  // A file size limit makes the write itself fail, for any user.
  TTempDir dir;
  dir.Write("a.dat", "old\n");
  // By default SIGXFSZ ends the process. Ignoring it makes a write past the limit fail with an
  // error instead, which is reported as "file troppo grande". With a limit of 8 bytes, the
  // 100-byte write fails while the 4-byte old file is left in place.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // If no exception is thrown, message stays empty and the comparison below fails.
  std::string message;
  try {
    WriteTextFile(dir.File("a.dat"), std::string(100, 'x'));
  } catch (const TNastroError& e) {
    message = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(message,
            "Impossibile scrivere il file \"" + dir.File("a.dat") + "\": file troppo grande.");
  EXPECT_EQ(dir.Read("a.dat"), "old\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.dat"});
}

// A limit lowered for one test.
struct TSizeLimit {
  // The member initialiser runs before the constructor body, so Saved captures the limit before it
  // is lowered and the destructor can restore it.
  uint64_t Saved = FileSizeLimit();
  explicit TSizeLimit(uint64_t bytes) { SetFileSizeLimit(bytes); }
  ~TSizeLimit() { SetFileSizeLimit(Saved); }
};

// On success this returns a marker that can never equal an expected message, so the comparison
// fails visibly.
std::string ReadError(const std::string& path, TByteOrderMarks marks = TByteOrderMarks::Utf8) {
  try {
    ReadTextFile(path, marks);
  } catch (const TNastroError& e) {
    return e.what();
  }
  return "(letto)";
}

std::string WriteError(const std::string& path, std::string_view text) {
  try {
    WriteTextFile(path, text);
  } catch (const TNastroError& e) {
    return e.what();
  }
  return "(scritto)";
}

// A listening socket bound to `path`; stays open while the test runs.
int MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying at most size minus one bytes into the zeroed address keeps sun_path terminated; a
  // longer path would be cut.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  return fd;
}

TEST(ReadTextFile, OnlyRegularFilesAreReadAndNothingWaits) {
  // A named pipe without a writer would block an open for ever; a device never ends.
  TTempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("pipe.dat").c_str(), 0644), 0);
  const int socket = MakeSocket(dir.File("sock.dat"));
  ASSERT_GE(socket, 0);
  ASSERT_EQ(::symlink("pipe.dat", dir.File("link.dat").c_str()), 0);
  // Every path is refused with "non è un file normale": a FIFO, a socket, a link to the FIFO, and
  // two character devices. None of them blocks the test.
  for (const std::string path : {dir.File("pipe.dat"), dir.File("sock.dat"), dir.File("link.dat"),
                                 std::string("/dev/zero"), std::string("/dev/null")})
    EXPECT_EQ(ReadError(path),
              "Impossibile leggere il file \"" + path + "\": non è un file normale.");
  ::close(socket);
}

TEST(ReadTextFile, FilesOverTheLimitAreRefusedBeforeAndAfterConversion) {
  TTempDir dir;
  // The limit is inclusive: 100 bytes are read, and 101 are refused.
  const TSizeLimit limit(100);
  EXPECT_EQ(ReadTextFile(dir.Write("full.dat", std::string(100, 'a')), TByteOrderMarks::Utf8),
            std::string(100, 'a') + "\n");
  const std::string over = dir.Write("over.dat", std::string(101, 'a'));
  EXPECT_EQ(ReadError(over),
            "Impossibile leggere il file \"" + over + "\": il file supera il limite di 100 byte.");
  // 100 bytes of UTF-16 that make 147 of UTF-8 (49 euro signs): refused, not cut.
  std::string utf16 = "\xFF\xFE";
  // The 2-byte mark plus 49 two-byte units is exactly 100 bytes. Each unit becomes 3 bytes of
  // UTF-8, so 147 bytes, which is over the limit after conversion.
  for (int i = 0; i < 49; ++i) utf16 += "\xAC\x20";
  const std::string wide = dir.Write("wide.dat", utf16);
  EXPECT_EQ(ReadError(wide, TByteOrderMarks::Utf8OrUtf16),
            "Impossibile leggere il file \"" + wide + "\": il file supera il limite di 100 byte.");
  // The default limit is shown in megabytes rather than bytes.
  EXPECT_EQ(TooLargeReason(kDefaultFileSizeLimit), "il file supera il limite di 256 MB");
}

TEST(WriteTextFile, OnlyRegularFilesAreReplaced) {
  TTempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("pipe.dat").c_str(), 0644), 0);
  const int socket = MakeSocket(dir.File("sock.dat"));
  ASSERT_GE(socket, 0);
  ASSERT_EQ(::symlink("pipe.dat", dir.File("link.dat").c_str()), 0);
  // The link resolves to the FIFO and is refused too. None of the three is replaced, as the type
  // and Entries checks below confirm.
  for (const char* name : {"pipe.dat", "sock.dat", "link.dat"})
    EXPECT_EQ(WriteError(dir.File(name), "x"),
              "Impossibile scrivere il file \"" + dir.File(name) + "\": non è un file normale.");
  ::close(socket);
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("pipe.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::lstat(dir.File("sock.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link.dat", "pipe.dat", "sock.dat"}));
}

// A link whose target does not exist yet still has its target created through it, inside sub, and
// the link itself stays a link.
TEST(WriteTextFile, DanglingLinkGetsItsFile) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  ASSERT_EQ(::symlink("sub/real.dat", dir.File("link.dat").c_str()), 0);
  WriteTextFile(dir.File("link.dat"), "new");
  EXPECT_EQ(dir.Read("sub/real.dat"), "new\n");
  struct stat st {};
  ASSERT_EQ(::lstat(dir.File("link.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// The test is not skipped for root. The refusal is expected even though the superuser could
// otherwise open the file for writing.
TEST(WriteTextFile, FileWithoutWritePermissionIsRefused) {
  // For the superuser too: a file marked read-only for everyone is not replaced.
  TTempDir dir;
  dir.Write("ro.dat", "old\n");
  ASSERT_EQ(::chmod(dir.File("ro.dat").c_str(), 0444), 0);
  EXPECT_EQ(WriteError(dir.File("ro.dat"), "new"),
            "Impossibile scrivere il file \"" + dir.File("ro.dat") + "\": permesso negato.");
  EXPECT_EQ(dir.Read("ro.dat"), "old\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ro.dat"});
}

TEST(WriteTextFile, ReplacedFileKeepsItsOwner) {
  // Giving a file to another owner with chown needs the superuser. The replaced file must keep uid
  // 4321, gid 4322 and mode 0604.
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser gives files away";
  TTempDir dir;
  dir.Write("a.dat", "old\n");
  ASSERT_EQ(::chown(dir.File("a.dat").c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chmod(dir.File("a.dat").c_str(), 0604), 0);
  WriteTextFile(dir.File("a.dat"), "new");
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("a.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(dir.Read("a.dat"), "new\n");
}

TEST(WriteTextFile, LaterSaveRemovesWhatAKilledSaveLeftBehind) {
  TTempDir dir;
  dir.Write("a.dat", "old\n");
  // These two files only look like leftovers: one belongs to another target, and the other lacks
  // the nastro suffix. Both must survive the later save.
  dir.Write(".b.dat.nastro-Ab12Cd", "another file's\n");
  dir.Write(".a.dat.backup", "not a leftover\n");
  // A save killed in the middle of its write: a file size limit whose signal ends it.
  for (int round = 0; round < 2; ++round) {
    const pid_t pid = ::fork();
    // The child exceeds its 4096-byte limit while writing. With SIGXFSZ back at its default
    // action, it dies mid-save and leaves one temporary file. _exit ends the child without
    // unwinding, so its copy of dir never removes the folder.
    if (pid == 0) {
      ::signal(SIGXFSZ, SIG_DFL);
      const rlimit small{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &small);
      WriteTextFile(dir.File("a.dat"), std::string(100000, 'x'));
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A death by signal confirms the save really was interrupted, not finished or refused.
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  std::vector<std::string> entries = dir.Entries();
  // Two rounds leave exactly two leftovers whose names begin with ".a.dat.nastro-".
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const std::string& e) { return e.starts_with(".a.dat.nastro-"); }),
            2);
  EXPECT_EQ(dir.Read("a.dat"), "old\n");
  WriteTextFile(dir.File("a.dat"), "new");
  // The successful save removes only the leftovers of a.dat and leaves the other two files alone.
  EXPECT_EQ(dir.Entries(),
            (std::vector<std::string>{".a.dat.backup", ".b.dat.nastro-Ab12Cd", "a.dat"}));
  EXPECT_EQ(dir.Read("a.dat"), "new\n");
}

TEST(SystemReason, ItalianForTheUsualCasesAndTheSystemTextOtherwise) {
  EXPECT_EQ(SystemReason(ENOENT), "file o cartella inesistente");
  EXPECT_EQ(SystemReason(EACCES), "permesso negato");
  EXPECT_EQ(SystemReason(ENOSPC), "spazio su disco esaurito");
  // Errors without an Italian text fall back to the system's own strerror text.
  EXPECT_EQ(SystemReason(EPIPE), std::strerror(EPIPE));
}

}  // namespace
}  // namespace nastro
