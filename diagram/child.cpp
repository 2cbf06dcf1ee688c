#include "diagram/child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

#include "diagram/layout.h"

namespace nastro::diagram {

namespace {

// The answer on the pipe: one byte of kind, eight of length, then the bytes.
constexpr char kAnswer = 'R', kFailure = 'E', kNoMemory = 'M';
constexpr size_t kHeader = 9;
constexpr size_t kReadPerPoll = 4u << 20;

// The child's address space now, in bytes (it starts as a copy of the parent's).
uint64_t AddressSpace() {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[64] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  uint64_t pages = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
    pages = pages * 10 + static_cast<uint64_t>(text[i] - '0');
  return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

void Limit(const TChildLimits& limits) {
  rlimit space{};
  ::getrlimit(RLIMIT_AS, &space);
  const rlim_t wanted = static_cast<rlim_t>(AddressSpace() + limits.MemoryBytes);
  if (space.rlim_cur == RLIM_INFINITY || wanted < space.rlim_cur) space.rlim_cur = wanted;
  ::setrlimit(RLIMIT_AS, &space);
  rlimit cpu{static_cast<rlim_t>(limits.CpuSeconds), static_cast<rlim_t>(limits.CpuSeconds + 1)};
  ::setrlimit(RLIMIT_CPU, &cpu);
}

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

[[noreturn]] void RunChild(int fd, pid_t parent, const std::function<std::string()>& work,
                           const TChildLimits& limits) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(1);
  // Graphviz writes its English complaints to stderr; they are not for the user.
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
  }
  Limit(limits);
  char kind = kAnswer;
  std::string data;
  try {
    data = work();
  } catch (const std::bad_alloc&) {
    kind = kNoMemory;
    data.clear();
  } catch (const std::exception& e) {
    kind = kFailure;
    data = e.what();
  } catch (...) {
    kind = kFailure;
    data = "errore sconosciuto";
  }
  char header[kHeader];
  header[0] = kind;
  const uint64_t size = data.size();
  std::memcpy(header + 1, &size, sizeof size);
  WriteAll(fd, header, kHeader);
  WriteAll(fd, data.data(), data.size());
  ::_exit(0);
}

}  // namespace

std::string ChildMemoryMessage(uint64_t memoryBytes) {
  return "Memoria insufficiente: Graphviz ha esaurito la memoria concessa al disegno (" +
         GroupedNumber(memoryBytes >> 20) + " MB).";
}

std::string ChildTimeMessage(int cpuSeconds) {
  return "Graphviz non ha finito entro " + GroupedNumber(static_cast<uint64_t>(cpuSeconds)) +
         " secondi di calcolo.";
}

void TChildJob::Start(std::function<std::string()> work, const TChildLimits& limits) {
  Kill();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw TDiagramError(
        "Impossibile avviare il calcolo del diagramma: " + std::string(std::strerror(errno)) + ".");
  // Fewer rounds of reading for a large picture.
  ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    RunChild(fds[1], parent, work, limits);
  }
  ::close(fds[1]);
  if (pid < 0) {
    const int err = errno;
    ::close(fds[0]);
    if (err == ENOMEM || err == EAGAIN) throw std::bad_alloc();
    throw TDiagramError(
        "Impossibile avviare il calcolo del diagramma: " + std::string(std::strerror(err)) + ".");
  }
  ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  FPid = pid;
  FPipe = fds[0];
  FReceived.clear();
  FLimits = limits;
  // What the child gets: its budget, or less under a limit this process already has.
  FMemory = limits.MemoryBytes;
  rlimit space{};
  if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    const uint64_t used = AddressSpace();
    FMemory = std::min<uint64_t>(FMemory, space.rlim_cur > used ? space.rlim_cur - used : 0);
  }
  FStarted = std::chrono::steady_clock::now();
}

void TChildJob::ReadAvailable(size_t limit) {
  char buffer[1 << 16];
  // A few megabytes a call: a large picture is taken over several rounds of the caller's
  // timer, which stays free for its events in between.
  for (size_t taken = 0; taken < limit;) {
    const ssize_t n = ::read(FPipe, buffer, sizeof buffer);
    if (n > 0) {
      FReceived.append(buffer, static_cast<size_t>(n));
      taken += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // nothing more now, or the end
  }
}

std::optional<TChildOutcome> TChildJob::Poll() {
  if (FPid <= 0) return std::nullopt;
  ReadAvailable(kReadPerPoll);
  std::optional<TChildOutcome> outcome = Answer();
  int status = 0;
  if (!outcome && ::waitpid(FPid, &status, WNOHANG) == FPid) {
    FPid = -1;
    ReadAvailable(SIZE_MAX);  // what it wrote before it ended, to the end of the pipe
    outcome = Answer();
    if (!outcome) outcome = Failure(status);
  } else if (!outcome && std::chrono::steady_clock::now() - FStarted > FLimits.WallTime) {
    outcome = TChildOutcome{
        false, "Graphviz non ha finito entro " +
                   GroupedNumber(static_cast<uint64_t>(FLimits.WallTime.count())) + " secondi."};
  }
  if (outcome) Kill();  // reaps a child that has answered and is ending anyway
  return outcome;
}

// The child's whole answer, once it is all here.
std::optional<TChildOutcome> TChildJob::Answer() const {
  if (FReceived.size() < kHeader) return std::nullopt;
  uint64_t size = 0;
  std::memcpy(&size, FReceived.data() + 1, sizeof size);
  if (FReceived.size() - kHeader < size) return std::nullopt;
  if (FReceived[0] == kNoMemory) return TChildOutcome{false, ChildMemoryMessage(FMemory)};
  return TChildOutcome{FReceived[0] == kAnswer, FReceived.substr(kHeader, size)};
}

// A child that ended without a whole answer.
TChildOutcome TChildJob::Failure(int status) const {
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
    return {false, ChildTimeMessage(FLimits.CpuSeconds)};
  // Graphviz ends with status 1, or crashes, when an allocation fails.
  return {false,
          "Graphviz si è interrotto prima di finire, probabilmente per mancanza di memoria "
          "(il disegno ne aveva " +
              GroupedNumber(FMemory >> 20) + " MB)."};
}

TChildOutcome TChildJob::Wait() {
  for (;;) {
    if (std::optional<TChildOutcome> outcome = Poll()) return std::move(*outcome);
    if (FPid <= 0) return {false, "Nessun calcolo del diagramma in corso."};
    pollfd p{FPipe, POLLIN, 0};
    ::poll(&p, 1, 100);
  }
}

void TChildJob::Kill() {
  if (FPid > 0) {
    ::kill(FPid, SIGKILL);
    while (::waitpid(FPid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  FPid = -1;
  if (FPipe >= 0) ::close(FPipe);
  FPipe = -1;
}

}  // namespace nastro::diagram
