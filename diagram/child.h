// One piece of Graphviz work in a child process of its own, so that it can be stopped at
// any moment (Graphviz cannot be interrupted) and its failures cannot take this process
// down: the child has a memory and a CPU-time limit, and dies with its parent. Its answer
// comes back through a pipe, read without blocking by Poll().
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nastro::diagram {

struct TChildLimits {
  uint64_t MemoryBytes = 1024ull << 20;  // more address space than the parent had at the start
  int CpuSeconds = 20;
  // A child that neither finishes nor uses CPU (waiting on a lock it inherited held) is
  // killed after this long.
  std::chrono::seconds WallTime{60};
};

struct TChildOutcome {
  bool Ok = false;
  std::string Data;  // the work's answer; when !Ok, the reason in Italian
};

class TChildJob {
 public:
  TChildJob() = default;
  ~TChildJob() { Kill(); }
  TChildJob(const TChildJob&) = delete;
  TChildJob& operator=(const TChildJob&) = delete;

  // Kills any job still running, then runs work() in a new child. What work() answers, or
  // throws (std::bad_alloc, an exception with an Italian what()), comes back to Poll().
  // Graphviz's own messages on the child's stderr are dropped.
  void Start(std::function<std::string()> work, const TChildLimits& limits = {});
  // The outcome once the child has ended, once; nothing while it runs. Never blocks.
  std::optional<TChildOutcome> Poll();
  // Blocks until the outcome is there (for the command line, tests and measuring).
  TChildOutcome Wait();
  // Ends the child at once; its outcome is dropped.
  void Kill();
  bool Running() const { return FPid > 0; }
  pid_t Pid() const { return FPid; }

 private:
  void ReadAvailable(size_t limit);
  std::optional<TChildOutcome> Answer() const;
  TChildOutcome Failure(int status) const;

  pid_t FPid = -1;
  int FPipe = -1;
  std::string FReceived;
  TChildLimits FLimits;
  uint64_t FMemory = 0;  // the child's share of memory, for the messages
  std::chrono::steady_clock::time_point FStarted;
};

// The Italian messages of a child that did not answer.
std::string ChildMemoryMessage(uint64_t memoryBytes);
std::string ChildTimeMessage(int cpuSeconds);

}  // namespace nastro::diagram
