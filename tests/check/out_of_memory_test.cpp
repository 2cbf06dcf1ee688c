// Memory running out on the checker's threads: the failure reaches the caller as a
// message naming what was being checked, never an exception escaping a thread (which
// would end the whole program, a window's unsaved grid with it).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "check/background.h"
#include "check/check.h"
#include "files/errors.h"

// Once armed, every allocation made on a thread other than the test's own fails.
namespace {
std::atomic<bool> gArmed{false};
std::thread::id gTestThread;
}  // namespace

void* operator new(std::size_t size) {
  if (gArmed.load(std::memory_order_relaxed) && std::this_thread::get_id() != gTestThread)
    throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
// The replaced operator new allocates with malloc, so free is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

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
  gTestThread = std::this_thread::get_id();
  const std::vector<TCase> cases = Cases();
  TCheckOptions options;
  options.Threads = 2;
  gArmed = true;
  std::string message;
  try {
    CheckRules(kRules, cases, options);
  } catch (const TNastroError& e) {
    message = e.what();
  }
  gArmed = false;
  EXPECT_TRUE(message.starts_with("Memoria insufficiente: la verifica si è fermata")) << message;

  // "Verifica"'s thread: no results, a message for the window.
  std::vector<TRule> rules = kRules;
  std::vector<TCase> copy = cases;
  gArmed = true;
  {
    TBackgroundCheck check(std::move(rules), std::move(copy), options);
    while (!check.Failed() && !check.Done()) std::this_thread::yield();
    gArmed = false;
    EXPECT_TRUE(check.Failed());
    EXPECT_FALSE(check.Done());
    EXPECT_TRUE(check.Error().starts_with("Memoria insufficiente")) << check.Error();
  }
  gArmed = false;
}

}  // namespace
}  // namespace nastro
