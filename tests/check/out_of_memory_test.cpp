// Memory running out on the checker's threads: the failure reaches the caller as a
// message naming what was being checked, never an exception escaping a thread (which
// would end the whole program, a window's unsaved grid with it).
#include <gtest/gtest.h>

#include <thread>

#include "check/background.h"
#include "check/check.h"
#include "files/errors.h"
#include "tests/support/failing_new.h"

namespace nastro {
namespace {

const std::vector<TRule> kRules = {{"q", "0", "q", "1", ">"}, {"q", "1", "q", "0", ">"}};

std::vector<TCase> Cases() {
  std::vector<TCase> cases(8);
  for (size_t i = 0; i < cases.size(); ++i) {
    cases[i].Line = static_cast<int>(i + 1);
    cases[i].Input = {"0", "1", "0"};
    cases[i].Expect = TCaseExpect::AnyTape;
  }
  return cases;
}

TEST(OutOfMemory, OnTheCheckersThreadsIsAMessage) {
  const std::vector<TCase> cases = Cases();
  TCheckOptions options;
  options.Threads = 2;
  test::FailOtherThreads(true);
  std::string message;
  try {
    CheckRules(kRules, cases, options);
  } catch (const TNastroError& e) {
    message = e.what();
  }
  test::FailOtherThreads(false);
  EXPECT_TRUE(message.starts_with("Memoria insufficiente: la verifica si è fermata")) << message;

  // "Verifica"'s thread: no results, a message for the window.
  std::vector<TRule> rules = kRules;
  std::vector<TCase> copy = cases;
  test::FailOtherThreads(true);
  {
    TBackgroundCheck check(std::move(rules), std::move(copy), options);
    while (!check.Failed() && !check.Done()) std::this_thread::yield();
    test::FailOtherThreads(false);
    EXPECT_TRUE(check.Failed());
    EXPECT_FALSE(check.Done());
    EXPECT_TRUE(check.Error().starts_with("Memoria insufficiente")) << check.Error();
  }
  test::FailOtherThreads(false);
}

}  // namespace
}  // namespace nastro
