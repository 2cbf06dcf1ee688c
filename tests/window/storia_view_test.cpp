// "Storia" from the main window: the rows of the run so far, the current step marked, a click on
// a row going to its step, the wheel zooming round the pointer, "Aggiorna" and "Salva immagine".
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_fixture.h"
#include "tests/files/temp_dir.h"
#include "ui/logic/run_texts.h"

namespace nastro::ui {
namespace {

using test::RunLoopUntil;

class StoriaViewTest : public test::RunWindowTest {
 protected:
  void SetUp() override {
    RunWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // Writes 1 walking right for five steps, then halts on the blank.
    SetGrid({{"a", "", "b", "1", ">"},
             {"b", "", "c", "1", ">"},
             {"c", "", "d", "1", ">"},
             {"d", "", "e", "1", ">"},
             {"e", "", "f", "1", ">"}});
    StartAt("a");
    for (int i = 0; i < 5; ++i) frm->btnStep.Click();
  }
  TfrmStoria& Storia() { return *TfrmMainProbe::Storia(*frm); }
};

TEST_F(StoriaViewTest, ShowsTheRunAndAClickedRowGoesToItsStep) {
  frm->btnStoria.Click();
  TfrmStoria& s = Storia();
  ASSERT_TRUE(test::WaitMapped(s.Window()));
  Settle();
  const TTrace& t = s.pbStoria.Trace();
  EXPECT_EQ(t.Rows(), 6u);
  EXPECT_EQ(t.Columns.Count, 6);
  EXPECT_EQ(s.lblCaption.Caption(), "Passi 0–5: una riga per passo; 6 celle");
  EXPECT_TRUE(s.pbStoria.Fitted());
  // A click in the middle of row 2 (real X input): the machine goes to step 2.
  const TStoriaView at = s.pbStoria.Placement();
  const int y = static_cast<int>((2.5 - at.FirstRow) * at.RowHeight);
  Press(s.pbStoria.Widget(), 20, y, 1);
  EXPECT_EQ(Machine().Steps(), 2);
  EXPECT_EQ(frm->lblSteps.Caption(), "Passi: 2");
  EXPECT_EQ(frm->edtGoToStep.Text(), "2");
  // The wheel zooms round the pointer: the row under it stays under it.
  Press(s.pbStoria.Widget(), 20, y, 4);
  EXPECT_FALSE(s.pbStoria.Fitted());
  EXPECT_EQ(StoriaRowAt(t, s.pbStoria.Placement(), y), 2);
  EXPECT_GT(s.pbStoria.Placement().RowHeight, at.RowHeight);
  s.btnFit.Click();
  EXPECT_TRUE(s.pbStoria.Fitted());
}

TEST_F(StoriaViewTest, AggiornaReadsTheLongerHistoryAndTheImageIsSaved) {
  frm->btnStoria.Click();
  ASSERT_TRUE(test::WaitMapped(Storia().Window()));
  SetGrid({{"a", "", "b", "1", ">"},
           {"b", "", "c", "1", ">"},
           {"c", "", "d", "1", ">"},
           {"d", "", "e", "1", ">"},
           {"e", "", "f", "1", ">"},
           {"f", "", "e", "1", ">"}});
  for (int i = 0; i < 20; ++i) frm->btnStep.Click();
  EXPECT_EQ(Storia().pbStoria.Trace().Rows(), 6u);
  Storia().btnRefresh.Click();
  EXPECT_EQ(Storia().pbStoria.Trace().Rows(), 26u);

  nastro::test::TTempDir folder;
  const std::string path = folder.File("storia.png");
  dialogs.FileAnswers = {path};
  Storia().btnSaveImage.Click();
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(png);
}

}  // namespace
}  // namespace nastro::ui
