#include "check/background.h"

#include <utility>

namespace nastro {

TBackgroundCheck::TBackgroundCheck(std::vector<TRule> rules, std::vector<TCase> cases,
                                   TCheckOptions options)
    : FRules(std::move(rules)), FCases(std::move(cases)), FOptions(options) {
  FOptions.Stop = &FStop;
  FOptions.Done = &FCasesDone;
  FThread = std::thread([this] {
    std::vector<TCaseResult> results;
    // A failure on this thread would end the whole program, the user's unsaved grid
    // with it: it becomes a message instead.
    try {
      results = CheckRules(FRules, FCases, FOptions);
    } catch (const std::bad_alloc&) {
      // Error() gives the general message.
      FFailed.store(true, std::memory_order_release);
      return;
    } catch (const std::exception& e) {
      try {
        FError = e.what();
      } catch (const std::bad_alloc&) {
        FError.clear();
      }
      FFailed.store(true, std::memory_order_release);
      return;
    }
    // A stopped check's results are partial: they are never handed out.
    if (FStop.load()) return;
    FResults = std::move(results);
    FDone.store(true, std::memory_order_release);
  });
}

TBackgroundCheck::~TBackgroundCheck() {
  Stop();
}

void TBackgroundCheck::Stop() {
  if (!Done()) FStop.store(true);
  if (FThread.joinable()) FThread.join();
}

}  // namespace nastro
