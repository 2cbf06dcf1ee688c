// Lays diagrams out on a thread of its own, so that a large program does not hold up the
// caller. Only the newest request counts: one submitted while another is being laid out
// waits for it (Graphviz cannot be stopped midway) and the older result is dropped.
// Results are collected by polling Take() from the caller's thread; nothing here calls
// back into the caller.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "diagram/layout.h"

namespace nastro::diagram {

struct TLayoutResult {
  uint64_t Request = 0;  // as returned by Submit
  TDiagramGraph Graph;
  TDiagramLayout Layout;
  std::string Error;  // not empty when the layout failed; Layout is empty then
};

class TLayoutWorker {
 public:
  TLayoutWorker() = default;
  // Waits for a layout in progress to end.
  ~TLayoutWorker();
  TLayoutWorker(const TLayoutWorker&) = delete;
  TLayoutWorker& operator=(const TLayoutWorker&) = delete;

  // Queues the graph in place of any request not yet started; the thread starts on first use.
  uint64_t Submit(TDiagramGraph graph);
  // Drops every request made so far: nothing earlier is handed back any more.
  void Cancel();
  // The newest request's result once it is ready, once.
  std::optional<TLayoutResult> Take();
  // A request is queued or being laid out.
  bool Busy() const;
  // Blocks until nothing is queued or being laid out (for tests and measuring).
  void WaitIdle();

 private:
  void Loop();

  mutable std::mutex FLock;
  std::condition_variable FWake, FIdle;
  std::thread FThread;
  bool FStop = false;
  bool FWorking = false;
  uint64_t FLastRequest = 0;
  std::optional<std::pair<uint64_t, TDiagramGraph>> FQueued;
  std::optional<TLayoutResult> FDone;
};

}  // namespace nastro::diagram
