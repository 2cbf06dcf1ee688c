#include "diagram/worker.h"

#include <exception>
#include <utility>

namespace nastro::diagram {

TLayoutWorker::~TLayoutWorker() {
  {
    std::lock_guard lock(FLock);
    FStop = true;
    FQueued.reset();
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
}

uint64_t TLayoutWorker::Submit(TDiagramGraph graph) {
  uint64_t request;
  {
    std::lock_guard lock(FLock);
    request = ++FLastRequest;
    FQueued.emplace(request, std::move(graph));
    FDone.reset();
    if (!FThread.joinable()) FThread = std::thread([this] { Loop(); });
  }
  FWake.notify_all();
  return request;
}

void TLayoutWorker::Cancel() {
  std::lock_guard lock(FLock);
  ++FLastRequest;
  FQueued.reset();
  FDone.reset();
}

std::optional<TLayoutResult> TLayoutWorker::Take() {
  std::lock_guard lock(FLock);
  std::optional<TLayoutResult> done = std::move(FDone);
  FDone.reset();
  return done;
}

bool TLayoutWorker::Busy() const {
  std::lock_guard lock(FLock);
  return FWorking || FQueued.has_value();
}

void TLayoutWorker::WaitIdle() {
  std::unique_lock lock(FLock);
  FIdle.wait(lock, [this] { return !FWorking && !FQueued; });
}

void TLayoutWorker::Loop() {
  std::unique_lock lock(FLock);
  for (;;) {
    FWake.wait(lock, [this] { return FStop || FQueued.has_value(); });
    if (FStop) break;
    TLayoutResult result;
    result.Request = FQueued->first;
    result.Graph = std::move(FQueued->second);
    FQueued.reset();
    FWorking = true;
    lock.unlock();
    try {
      result.Layout = LayoutDiagram(result.Graph);
    } catch (const std::exception& e) {
      result.Error = e.what();
      if (result.Error.empty()) result.Error = "Errore sconosciuto";
    }
    lock.lock();
    FWorking = false;
    if (result.Request == FLastRequest) FDone = std::move(result);
    if (!FQueued) FIdle.notify_all();
  }
  FWorking = false;
  FIdle.notify_all();
}

}  // namespace nastro::diagram
