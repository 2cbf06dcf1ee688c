// Memory running out on the threads of "Verifica": the window hands the message over once (for
// a message box) and shows it, with no row and no stop button left active.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "ui/check/check_window.h"
#include "ui/toolkit/application.h"
#include "ui_test_support.h"

// Once armed, every allocation made with new on a thread other than the test's own fails.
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

namespace nastro::ui::test {
namespace {

TEST(CheckWindowOutOfMemory, IsAMessageHandedOverOnce) {
  gTestThread = std::this_thread::get_id();
  auto frm = std::make_unique<TfrmCheck>();
  std::vector<std::string> messages;
  frm->OnFailed = [&](const std::string& message) { messages.push_back(message); };
  const std::vector<TRule> rules = {{"q", "0", "q", "1", ">"}};
  gArmed = true;
  frm->Start("prova.casi", rules, ParseCasesText("0 0 => *\n0 => *\n", "prova.casi"));
  frm->Show();
  const bool failed = RunLoopUntil([&] { return !messages.empty(); }, 20000);
  RunLoopFor(100);
  gArmed = false;
  ASSERT_TRUE(failed);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("Memoria insufficiente: la verifica si è fermata"))
      << messages[0];
  EXPECT_EQ(frm->lblCount.Caption(), messages[0]);
  EXPECT_EQ(frm->lvCases.RowCount(), 0);
  EXPECT_FALSE(frm->Finished());
  EXPECT_FALSE(gtk_widget_get_sensitive(frm->btnStop.Widget()));
  frm.reset();
  RunLoopFor(10);
}

}  // namespace
}  // namespace nastro::ui::test
