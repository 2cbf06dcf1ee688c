#include "check/background.h"

#include <utility>

namespace nastro {

TBackgroundCheck::TBackgroundCheck(std::vector<TRule> rules, std::vector<TCase> cases,
                                   TCheckOptions options)
    : FRules(std::move(rules)), FCases(std::move(cases)), FOptions(options) {
  FOptions.Stop = &FStop;
  FThread = std::thread([this] {
    std::vector<TCaseResult> results = CheckRules(FRules, FCases, FOptions);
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
