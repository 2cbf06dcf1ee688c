// Memory running out on the threads of "Verifica": the window hands the message over once (for
// a message box) and shows it, with no row and no stop button left active.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/failing_new.h"
#include "ui/check/check_window.h"
#include "ui/toolkit/application.h"
#include "ui_test_support.h"

namespace nastro::ui::test {
namespace {

TEST(CheckWindowOutOfMemory, IsAMessageHandedOverOnce) {
  auto frm = std::make_unique<TfrmCheck>();
  std::vector<std::string> messages;
  frm->OnFailed = [&](const std::string& message) { messages.push_back(message); };
  const std::vector<TRule> rules = {{"q", "0", "q", "1", ">"}};
  nastro::test::FailOtherThreads(true);
  frm->Start("prova.casi", rules, ParseCasesText("0 0 => *\n0 => *\n", "prova.casi"));
  frm->Show();
  const bool failed = RunLoopUntil([&] { return !messages.empty(); }, 20000);
  RunLoopFor(100);
  nastro::test::FailOtherThreads(false);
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
