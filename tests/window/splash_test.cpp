// The splash window at start-up and on "Informazioni", and the information page.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "main_window_probe.h"
#include "resources/resources.h"
#include "ui/toolkit/application.h"
#include "ui_test_support.h"
#include "window_test.h"

namespace nastro::ui {
namespace {

using test::NowMs;
using test::RunLoopFor;
using test::RunLoopUntil;

class SplashTest : public test::WindowTest {
 protected:
  bool SplashShown() { return frm->frmSplash().Visible(); }
  std::string HelpUri() {
    gchar* uri = g_filename_to_uri(HelpPagePath().c_str(), nullptr, nullptr);
    std::string s = uri != nullptr ? uri : "";
    g_free(uri);
    return s;
  }
};

TEST_F(SplashTest, ShowsInFrontAtStartUpAndGoesAfterThreeSeconds) {
  TfrmSplash& splash = frm->frmSplash();
  const double t0 = NowMs();
  frm->Show();
  EXPECT_TRUE(SplashShown());
  ASSERT_TRUE(test::WaitMapped(frm->Window()));
  ASSERT_TRUE(test::WaitMapped(splash.Window()));
  EXPECT_GT(test::StackIndex(splash.Window()), test::StackIndex(frm->Window()));
  EXPECT_EQ(splash.Window()->allocation.width, 639);
  EXPECT_EQ(splash.Window()->allocation.height, 478);
  EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(splash.Window())));
  EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(GTK_WINDOW(splash.Window())));
  EXPECT_EQ(splash.lblVersione.Caption(), "ver. 1.4");
  EXPECT_EQ(splash.lblVersione.Left(), 484);
  EXPECT_EQ(splash.lblVersione.Top(), 144);
  EXPECT_EQ(splash.imgSplash.Canvas().Width(), 640);
  EXPECT_EQ(splash.imgSplash.Canvas().Height(), 480);

  ASSERT_TRUE(RunLoopUntil([&] { return !SplashShown(); }, 10000));
  EXPECT_GE(NowMs() - t0, 2990);
  EXPECT_FALSE(frm->tmrSplash.Enabled());
  EXPECT_TRUE(frm->Visible());
}

TEST_F(SplashTest, InformazioniDuringTheStartUpSplashKeepsItsCountdown) {
  const double t0 = NowMs();
  frm->Show();
  ASSERT_TRUE(test::WaitMapped(frm->frmSplash().Window()));
  RunLoopFor(static_cast<int>(t0 + 1000 - NowMs()));
  frm->btnHelp.Click();
  // The running countdown goes on (enabling an enabled timer keeps it: see the toolkit's tests).
  EXPECT_TRUE(frm->tmrSplash.Enabled());
  ASSERT_TRUE(RunLoopUntil([&] { return !SplashShown(); }, 10000));
  EXPECT_GE(NowMs() - t0, 2990);
  ASSERT_TRUE(RunLoopUntil([&] { return !dialogs.Urls.empty(); }, 10000));
  EXPECT_EQ(dialogs.Urls.size(), 1u);
}

// The splash shows at once and the window keeps answering; the page opens 2 s later, once.
TEST_F(SplashTest, InformazioniShowsTheSplashAtOnceAndOpensTheHelpPageFromATimer) {
  frm->Show();
  ASSERT_TRUE(RunLoopUntil([&] { return !SplashShown(); }, 10000));
  const double t0 = NowMs();
  frm->btnHelp.Click();
  EXPECT_TRUE(SplashShown());
  EXPECT_TRUE(dialogs.Urls.empty());  // the click returned without waiting
  EXPECT_TRUE(frm->tmrHelp.Enabled());
  EXPECT_EQ(frm->tmrHelp.Interval(), 2000);
  // Meanwhile the window answers: a command runs at once.
  frm->btnTrasferisci.Click();
  frm->btnHelp.Click();  // a second click opens the page once
  ASSERT_TRUE(RunLoopUntil([&] { return !dialogs.Urls.empty(); }, 10000));
  EXPECT_GE(NowMs() - t0, 1990);
  EXPECT_TRUE(SplashShown());
  EXPECT_FALSE(frm->tmrHelp.Enabled());
  ASSERT_EQ(dialogs.Urls.size(), 1u);
  EXPECT_EQ(dialogs.Urls[0], HelpUri());
  EXPECT_EQ(dialogs.Urls[0].rfind("file:///", 0), 0u);
  EXPECT_TRUE(g_file_test(HelpPagePath().c_str(), G_FILE_TEST_IS_REGULAR));
  ASSERT_TRUE(RunLoopUntil([&] { return !SplashShown(); }, 10000));
  EXPECT_GE(NowMs() - t0, 2990);
  RunLoopFor(50);
  EXPECT_EQ(dialogs.Urls.size(), 1u);
}

}  // namespace
}  // namespace nastro::ui
