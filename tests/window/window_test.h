// The fixture of the window tests: a real main window with dialogs answered by script,
// created for each test and destroyed after it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "main_window_probe.h"
#include "ui/toolkit/application.h"
#include "ui_test_support.h"

namespace nastro::ui::test {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application().SetDialogs(&dialogs);
    frm = std::make_unique<TfrmMain>(dialogs);
  }
  void TearDown() override {
    frm.reset();
    Application().SetDialogs(nullptr);
    RunLoopFor(10);
  }
  // Shows the window and waits for its first layout, 300 ms after creation.
  void ShowLaidOut() {
    frm->Show();
    ASSERT_TRUE(WaitMapped(frm->Window()));
    ASSERT_TRUE(RunLoopUntil([&] { return !frm->tmrResize.Enabled(); }, 3000));
  }

  TMachine& Machine() { return TfrmMainProbe::Machine(*frm); }
  TCellSurface& Grid() { return TfrmMainProbe::ProgramCells(*frm); }
  TCellSurface& Strip() { return TfrmMainProbe::InputCells(*frm); }

  TScriptedDialogs dialogs;
  std::unique_ptr<TfrmMain> frm;
};

}  // namespace nastro::ui::test
