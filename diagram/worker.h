// Lays diagrams out and renders pictures in child processes (diagram/child.h), so that a
// large program does not hold up the caller and a layout no longer wanted ends at once:
// a newer request, Cancel() or the destructor kill the child whatever Graphviz is doing.
// Results are collected by polling Take() from the caller's thread, which never blocks;
// nothing here calls back into the caller, and no thread is started.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "diagram/child.h"
#include "diagram/layout.h"

namespace nastro::diagram {

struct TLayoutResult {
  uint64_t Request = 0;  // as returned by Submit
  TDiagramGraph Graph;
  TDiagramLayout Layout;
  std::string Error;  // not empty when the layout failed (Italian); Layout is empty then
};

class TLayoutWorker {
 public:
  explicit TLayoutWorker(TChildLimits limits = {}) : FLimits(limits) {}

  // Kills a layout in progress and starts this one.
  uint64_t Submit(TDiagramGraph graph);
  // Kills a layout in progress: nothing earlier is handed back any more.
  void Cancel();
  // The newest request's result once it is ready, once.
  std::optional<TLayoutResult> Take();
  // A layout is being computed.
  bool Busy() const { return FChild.Running(); }
  // Blocks until the layout in progress has ended (for tests and measuring); Take() then
  // hands its result.
  void WaitIdle();
  // The child laying out, or -1 (for tests).
  pid_t ChildPid() const { return FChild.Pid(); }

 private:
  void Keep(TChildOutcome outcome);

  TChildLimits FLimits;
  TChildJob FChild;
  uint64_t FLastRequest = 0;
  TDiagramGraph FGraph;  // of the request in progress
  std::optional<TLayoutResult> FDone;
};

// One picture file at a time: rendered in a child, written by the caller.
struct TPictureResult {
  std::string Path;
  std::string Bytes;
  std::string Error;  // not empty when rendering failed (Italian)
};

class TPictureWorker {
 public:
  explicit TPictureWorker(TChildLimits limits = {}) : FLimits(limits) {}

  // Kills a rendering in progress and starts this one.
  void Start(const TDiagramGraph& graph, TDiagramFormat format, std::string path);
  void Cancel() { FChild.Kill(); }
  std::optional<TPictureResult> Take();
  bool Busy() const { return FChild.Running(); }
  void WaitIdle();
  pid_t ChildPid() const { return FChild.Pid(); }

 private:
  TChildLimits FLimits;
  TChildJob FChild;
  std::string FPath;
  std::optional<TPictureResult> FDone;
};

}  // namespace nastro::diagram
