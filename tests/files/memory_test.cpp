// Loads that run out of memory: an Italian message naming the file, and a machine
// left exactly as it was, whichever allocation fails.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <new>

#include "core/warnings.h"
#include "files/cases.h"
#include "files/errors.h"
#include "files/program.h"
#include "files/tape.h"
#include "tests/files/temp_dir.h"
#include "tests/support/failing_new.h"

namespace nastro {
namespace {

using test::TTempDir;

struct TSnapshot {
  std::vector<TRule> Rules;
  std::vector<std::string> States, Symbols;
  std::string Initial, Current;
  std::map<int32_t, std::string> Input, Work;
  int32_t Head = 0;
  bool operator==(const TSnapshot&) const = default;
};
TSnapshot Snap(const TMachine& m) {
  TSnapshot s{m.Rules(),        m.States(), m.Symbols(), m.FInitialState,
              m.CurrentState(), {},         {},          m.HeadPos()};
  for (int32_t i = 0; i < TapeLength; ++i) {
    if (!m.InputCell(i).empty()) s.Input[i] = m.InputCell(i);
    if (!m.WorkCell(i).empty()) s.Work[i] = m.WorkCell(i);
  }
  return s;
}

// Fails allocation number 0, 1, 2, ... of `load` in turn, on a machine set up
// afresh each time, until the load makes fewer allocations than that: every failure
// must be the Italian message naming the file and leave the machine untouched; a
// load that gets through anyway must give what an unhindered one gives.
template <class Setup, class Load>
void EveryFailureLeavesTheMachineAlone(Setup&& setup, const std::string& path, Load&& load) {
  TMachine clean;
  setup(clean);
  const TSnapshot before = Snap(clean);
  load(clean, path);
  const TSnapshot after = Snap(clean);
  ASSERT_NE(after, before);
  int failures = 0;
  for (long n = 0;; ++n) {
    TMachine m;
    setup(m);
    std::string message;
    test::FailAllocationAt(n);
    try {
      load(m, path);
    } catch (const TNastroError& e) {
      message = e.what();
    }
    const bool reached = test::FailAllocationAt(-1);
    if (!reached) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(Snap(m), after);
      break;
    }
    if (message.empty()) {
      ASSERT_EQ(Snap(m), after) << "allocation " << n;
      continue;
    }
    ++failures;
    EXPECT_TRUE(message == "Impossibile leggere il file \"" + path + "\": memoria insufficiente." ||
                message == "Impossibile caricare il file \"" + path + "\": memoria insufficiente.")
        << n << ": " << message;
    ASSERT_EQ(Snap(m), before) << "allocation " << n;
  }
  EXPECT_GT(failures, 10);
}

TEST(OutOfMemory, ProgramLoadIsAllOrNothing) {
  TTempDir dir;
  const std::string old = dir.Write("old.mdt", "(a,x,b,y,>)\n(b,y,a,x,<)\n");
  const std::string path = dir.Write(
      "new.mdt", "(q0,1,q0,1,>)\n(q0,_,q1,_,<)\n(q1,0,averylongstatenamebeyondsso,10,-)\n");
  EveryFailureLeavesTheMachineAlone(
      [&](TMachine& m) {
        ASSERT_TRUE(LoadProgram(m, old));
        m.SetCurrentState("b");
      },
      path, [](TMachine& m, const std::string& p) { ASSERT_TRUE(LoadProgram(m, p)); });
}

TEST(OutOfMemory, ApplyingIsAllOrNothingWithAnItalianMessage) {
  // As the window applies what it read: the general error report shows the message.
  const std::vector<TRule> rules = {{"q0", "1", "averylongstatenamebeyondsso", "1", ">"}};
  const TTapeContent tape = TapeContent({"1", "averylongsymbolnamebeyondsso", "", "x"});
  for (long n = 0; n < 1000; ++n) {
    TMachine m;
    ApplyProgram(m, {{"a", "x", "b", "y", ">"}});
    ApplyTape(m, TapeContent({"a", "b"}));
    const TSnapshot before = Snap(m);
    std::string message;
    test::FailAllocationAt(n);
    try {
      if (n % 2 == 0)
        ApplyProgram(m, rules);
      else
        ApplyTape(m, tape);
    } catch (const TOutOfMemoryError& e) {
      message = e.what();
    }
    if (!test::FailAllocationAt(-1)) break;
    if (message.empty()) continue;
    EXPECT_EQ(message, n % 2 == 0 ? "Memoria insufficiente: il programma non è stato caricato."
                                  : "Memoria insufficiente: il nastro non è stato caricato.");
    ASSERT_EQ(Snap(m), before) << n;
  }
}

TEST(OutOfMemory, TapeLoadIsAllOrNothing) {
  TTempDir dir;
  const std::string old = dir.Write("old.dat", "a b c\n");
  const std::string path = dir.Write("new.dat", "1 1 0 _ x-y averylongsymbolnamebeyondsso\n");
  EveryFailureLeavesTheMachineAlone(
      [&](TMachine& m) {
        ASSERT_TRUE(LoadInput(m, old));
        m.SetWorkCell(5, "w");
        m.SetHeadPos(3);
      },
      path, [](TMachine& m, const std::string& p) { ASSERT_TRUE(LoadInput(m, p)); });
}

#if defined(__SANITIZE_ADDRESS__)
#define NASTRO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NASTRO_ASAN 1
#endif
#endif

// What `work` says, or the message it throws, run in a child process that may grow by no
// more than `room` bytes of address space beyond what it holds at the start.
std::string SaysUnder(rlim_t room, const std::function<std::string()>& work) {
  int pipe[2];
  EXPECT_EQ(::pipe(pipe), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe[0]);
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    const rlim_t bytes = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + room;
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
    std::string message;
    try {
      message = work();
    } catch (const TNastroError& e) {
      message = e.what();
    } catch (const std::exception& e) {
      message = std::string("other: ") + e.what();
    }
    (void)!::write(pipe[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return message;
}

TEST(OutOfMemory, UnderAnAddressSpaceLimit) {
#ifdef NASTRO_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
  // A million rules: 17 MB of text, some 40 MB of rules, in a child process that
  // may not grow by more than 32 MB.
  TTempDir dir;
  const std::string path = dir.File("big.mdt");
  {
    std::ofstream out(path);
    for (int i = 0; i < 1000000; ++i) out << "(q" << i % 100 << ",1,q" << i % 7 << ",0,>)\n";
  }
  const std::string message = SaysUnder(32 << 20, [&] {
    TMachine m;
    LoadProgram(m, path);
    return std::string("(caricato)");
  });
  EXPECT_EQ(message, "Impossibile leggere il file \"" + path + "\": memoria insufficiente.");
#endif
}

// A case file within 8 times its size (and a little room) in memory, and beyond any
// room a message naming it: in a child process under an address-space limit.
TEST(OutOfMemory, CaseFilesKeepTheirCellsCompactly) {
#ifdef NASTRO_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
  TTempDir dir;
  const std::string path = dir.File("grande.casi");
  uint64_t size = 0;
  {
    std::ofstream out(path);
    std::string line;
    for (int i = 0; i < 2000; ++i) line += i % 3 ? "1 " : "0 ";
    line += "=> *\n";
    for (; size < (8u << 20); size += line.size()) out << line;
  }
  auto readUnder = [&](rlim_t room) {
    return SaysUnder(room, [&] { return std::to_string(ReadCasesFile(path).size()); });
  };
  // Cells kept as strings took some 16 times the file.
  EXPECT_EQ(readUnder(8 * size + (16 << 20)), std::to_string(size / 4005));
  EXPECT_EQ(readUnder(size / 2),
            "Impossibile leggere il file \"" + path + "\": memoria insufficiente.");
#endif
}

// A program of short rules within 8 times its size (and a little room), its warnings
// included, as nastro-run loads it; beyond any room a message naming it.
TEST(OutOfMemory, ShortRulesKeepTheirNamesOnce) {
#ifdef NASTRO_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
  TTempDir dir;
  const std::string path = dir.File("corte.mdt");
  uint64_t size = 0, rules = 0;
  {
    std::ofstream out(path);
    for (; size < (8u << 20); ++rules) {
      const std::string line = "(q" + std::to_string(rules % 1000) + ",1,q" +
                               std::to_string(rules * 7 % 1000) + ",0,>)\n";
      out << line;
      size += line.size();
    }
  }
  auto loadUnder = [&](rlim_t room) {
    return SaysUnder(room, [&] {
      TMachine m;
      if (!LoadProgram(m, path)) return std::string("(non caricato)");
      return std::to_string(m.Rules().size()) + " " +
             std::to_string(WarningLines(m.Rules()).size() > 0);
    });
  };
  // Five strings a rule took some 12 times the file, its warnings as many again.
  EXPECT_EQ(loadUnder(8 * size + (16 << 20)), std::to_string(rules) + " 1");
  EXPECT_EQ(loadUnder(size / 2),
            "Impossibile leggere il file \"" + path + "\": memoria insufficiente.");
#endif
}

}  // namespace
}  // namespace nastro
