/*
 * Runs diagram layouts and picture renderings in a TChildJob and turns each child's outcome into a
 * result that the caller collects by polling. Submit and Start drop any result not yet taken
 * before they start the child, so Take hands back only the newest job's result, and only once.
 * TLayoutWorker numbers its requests in FLastRequest and stamps that number on the result, while
 * TPictureWorker carries the output path through to its result.
 */
#include "diagram/worker.h"

#include <utility>

namespace nastro::diagram {

uint64_t TLayoutWorker::Submit(TDiagramGraph graph) {
  // A result of an earlier request that was not yet taken is dropped here.
  FDone.reset();
  FGraph = std::move(graph);
  // The child has its own copy of the graph: laid out there, encoded for the pipe.
  FChild.Start([this] { return EncodeLayout(LayoutDiagram(FGraph)); }, FLimits);
  // Pre-increment, so the first Submit returns 1.
  return ++FLastRequest;
}

void TLayoutWorker::Cancel() {
  FChild.Kill();
  FDone.reset();
  ++FLastRequest;
}

void TLayoutWorker::Keep(TChildOutcome outcome) {
  TLayoutResult result;
  result.Request = FLastRequest;
  result.Graph = std::move(FGraph);
  FGraph = {};
  if (outcome.Ok) {
    try {
      result.Layout = DecodeLayout(outcome.Data);
    } catch (const TDiagramError& e) {
      result.Error = e.what();
    }
  } else {
    result.Error = outcome.Data.empty() ? "errore sconosciuto" : std::move(outcome.Data);
  }
  FDone = std::move(result);
}

std::optional<TLayoutResult> TLayoutWorker::Take() {
  if (std::optional<TChildOutcome> outcome = FChild.Poll()) Keep(std::move(*outcome));
  // Moving out of an optional leaves it engaged, so the reset makes the next Take return nothing.
  std::optional<TLayoutResult> done = std::move(FDone);
  FDone.reset();
  return done;
}

void TLayoutWorker::WaitIdle() {
  if (FChild.Running()) Keep(FChild.Wait());
}

void TPictureWorker::Start(const TDiagramGraph& graph, TDiagramFormat format, std::string path) {
  FDone.reset();
  FPath = std::move(path);
  FChild.Start([&graph, format] { return RenderDiagram(graph, format); }, FLimits);
}

std::optional<TPictureResult> TPictureWorker::Take() {
  if (std::optional<TChildOutcome> outcome = FChild.Poll())
    FDone = outcome->Ok ? TPictureResult{FPath, std::move(outcome->Data), {}}
                        : TPictureResult{FPath, {}, std::move(outcome->Data)};
  std::optional<TPictureResult> done = std::move(FDone);
  FDone.reset();
  return done;
}

void TPictureWorker::WaitIdle() {
  if (!FChild.Running()) return;
  TChildOutcome outcome = FChild.Wait();
  FDone = outcome.Ok ? TPictureResult{FPath, std::move(outcome.Data), {}}
                     : TPictureResult{FPath, {}, std::move(outcome.Data)};
}

}  // namespace nastro::diagram
