// Spreading runs over the cores, each worker with a machine of its own, under an
// optional time limit per item: the checker's and the comparison's one loop.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "check/check.h"
#include "files/errors.h"

namespace nastro::detail {

using TClock = std::chrono::steady_clock;

// One worker's case under a time limit: the watchdog sets Stop when the deadline
// passes (or the whole check is stopped), under the lock, so that a flag meant for
// one case never reaches the next.
struct TWorkerClock {
  std::mutex Lock;
  TClock::time_point Deadline = TClock::time_point::max();
  std::atomic<bool> Stop{false};
  bool TimedOut = false;
};

// Runs work(runner, item, stop, timedOut) for items 0..count-1 on up to `threads`
// threads, each item exactly once. When a run fails (memory runs out) the other
// workers stop taking items and the failed item is answered, with what it threw.
struct TFailure {
  size_t Item = 0;
  std::string What;
};

template <class Work>
std::optional<TFailure> SpreadOver(size_t count, const TCheckOptions& options, Work&& work) {
  unsigned threads = options.Threads;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<size_t>(threads, count));
  if (threads == 0) return std::nullopt;
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex failureLock;
  std::optional<TFailure> failure;
  const bool timed = options.TimeLimit.count() > 0;
  std::vector<TWorkerClock> clocks(timed ? threads : 0);

  auto worker = [&](unsigned index) {
    try {
      TMachine machine;
      TCaseRunner runner(machine);
      TWorkerClock* clock = timed ? &clocks[index] : nullptr;
      for (size_t item; (item = next.fetch_add(1)) < count;) {
        if (options.Stop && options.Stop->load(std::memory_order_relaxed)) return;
        if (failed.load(std::memory_order_relaxed)) return;
        try {
          if (clock) {
            std::lock_guard lock(clock->Lock);
            clock->Deadline = TClock::now() + options.TimeLimit;
            clock->Stop = false;
            clock->TimedOut = false;
          }
          const std::atomic<bool>* stop = clock ? &clock->Stop : options.Stop;
          bool timedOut = false;
          work(runner, item, stop, [&] {
            if (!clock) return false;
            std::lock_guard lock(clock->Lock);
            timedOut = clock->TimedOut;
            clock->Deadline = TClock::time_point::max();
            return timedOut;
          });
          if (options.Done) options.Done->fetch_add(1, std::memory_order_relaxed);
        } catch (const std::exception& e) {
          std::lock_guard lock(failureLock);
          if (!failure) failure = TFailure{item, e.what()};
          failed = true;
          return;
        }
      }
    } catch (const std::exception& e) {
      // The worker's own machine could not be made: the others carry on.
      std::lock_guard lock(failureLock);
      if (!failure) failure = TFailure{count, e.what()};
    }
  };

  std::mutex doneLock;
  std::condition_variable doneSignal;
  bool allDone = false;
  std::thread watchdog;
  if (timed) {
    try {
      watchdog = std::thread([&] {
        std::unique_lock wait(doneLock);
        while (!doneSignal.wait_for(wait, std::chrono::milliseconds(5), [&] { return allDone; })) {
          const bool stopAll = options.Stop && options.Stop->load(std::memory_order_relaxed);
          const TClock::time_point now = TClock::now();
          for (TWorkerClock& clock : clocks) {
            std::lock_guard lock(clock.Lock);
            if (stopAll) clock.Stop = true;
            if (now >= clock.Deadline && !clock.Stop) {
              clock.Stop = true;
              clock.TimedOut = true;
            }
          }
        }
      });
    } catch (const std::system_error&) {
      throw TOutOfMemoryError("Memoria insufficiente: la verifica non è stata avviata.");
    }
  }
  {
    // Joined on leaving the block (std::jthread is missing from some standard libraries, the
    // WebAssembly build's among them, where no thread starts and this one does all the work).
    struct TPool {
      std::vector<std::thread> Threads;
      ~TPool() {
        for (std::thread& t : Threads) t.join();
      }
    } pool;
    for (unsigned i = 1; i < threads; ++i) try {
        pool.Threads.emplace_back(worker, i);
      } catch (const std::system_error&) {
        break;  // fewer threads, the same work: this one takes what is left
      }
    worker(0);
  }
  if (watchdog.joinable()) {
    {
      std::lock_guard lock(doneLock);
      allDone = true;
    }
    doneSignal.notify_all();
    watchdog.join();
  }
  // Items none took: a worker could not start and the others ended on a failure.
  if (!failure && next.load() < count && !(options.Stop && options.Stop->load()))
    failure = TFailure{count, "memoria insufficiente"};
  return failure;
}

// A run of `work` on one case, with the time limit's verdict written into the result.
template <class TimedOut>
inline TCaseResult RunTimed(TCaseRunner& runner, const std::vector<TRule>& rules, const TCase& c,
                            const TCheckOptions& options, const std::atomic<bool>* stop,
                            TimedOut&& timedOut) {
  TCaseResult result = runner.Run(rules, c, options, stop);
  if (timedOut() && result.Outcome == TCaseOutcome::StepLimit) {
    result.Outcome = TCaseOutcome::TimeLimit;
    result.Passed = CasePasses(c, result);
  }
  return result;
}

}  // namespace nastro::detail
