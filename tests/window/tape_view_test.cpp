// The tape view's pixels, read back from the image's bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "main_window_probe.h"
#include "ui/toolkit/application.h"
#include "ui_test_support.h"
#include "window_test.h"

namespace nastro::ui {
namespace {

constexpr TColor kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kYellow = 0xFFFF00;

class TapeViewTest : public test::WindowTest {
 protected:
  TCanvas& Canvas() { return frm->imgTape.Canvas(); }
  // Draws, then takes the measures of the head cell in the drawn font.
  void Draw() {
    TfrmMainProbe::DrawTape(*frm);
    W = frm->imgTape.Width();
    H = frm->imgTape.Height();
    m = W / 2;
    w = Width("   ");
    y = (H - Canvas().TextHeight("Xq")) / 2;
  }
  int Width(const std::string& label) { return std::max(Canvas().TextWidth(label), 30); }
  TColor At(int x, int yy) { return Canvas().Pixel(x, yy); }
  // Pixels of a box that are neither white nor the given background: the ink of text.
  int Ink(int left, int top, int right, int bottom) {
    int n = 0;
    for (int x = left; x < right; ++x)
      for (int yy = top; yy < bottom; ++yy)
        if (At(x, yy) != kWhite) ++n;
    return n;
  }

  int W = 0, H = 0, m = 0, w = 0, y = 0;
};

TEST_F(TapeViewTest, BlankTapeShowsTheHeadCellOutlinedInRedAmongEmptyCells) {
  Draw();
  ASSERT_EQ(Canvas().Width(), 807);
  ASSERT_EQ(Canvas().Height(), 64);
  const int mid = H / 2;
  // The head cell: its text box yellow, the red frame 2 pixels wide around it.
  const int tw = Canvas().TextWidth("   "), th = Canvas().TextHeight("   ");
  EXPECT_EQ(At(m - w / 2, y), kYellow);
  EXPECT_EQ(At(m - w / 2 + tw - 1, y + th - 1), kYellow);
  EXPECT_EQ(At(m - w / 2, y - 1), kWhite);
  EXPECT_EQ(At(m - w / 2 - 2, mid), kRed);
  EXPECT_EQ(At(m + w / 2, mid), kRed);
  EXPECT_EQ(At(m, 0), kRed);
  EXPECT_EQ(At(m, H - 2), kRed);
  EXPECT_EQ(At(m, H - 1), kRed);
  // The neighbours' own outlines meet the red frame.
  EXPECT_EQ(At(m - w / 2 - 3, mid), kBlack);
  EXPECT_EQ(At(m + w / 2 + 1, mid), kBlack);
  // Blank cells 30 pixels wide, each outlined: two black columns between two cells.
  const int right0 = m + w / 2 + 2, left0 = m - w / 2 - 3;
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const int x = right0 + 32 * k;
    EXPECT_EQ(At(x - 1, mid), kBlack);
    EXPECT_EQ(At(x, mid), kWhite);
    EXPECT_EQ(At(x + 29, mid), kWhite);
    EXPECT_EQ(At(x + 30, mid), kBlack);
    EXPECT_EQ(At(x + 15, 0), kBlack);
    EXPECT_EQ(At(x + 15, 1), kWhite);
    EXPECT_EQ(At(x + 15, H - 1), kBlack);
    const int l = left0 - 32 * k;
    EXPECT_EQ(At(l, mid), kBlack);
    EXPECT_EQ(At(l - 1, mid), kWhite);
    EXPECT_EQ(At(l - 30, mid), kWhite);
    EXPECT_EQ(At(l - 31, mid), kBlack);
  }
  EXPECT_EQ(Ink(right0, 1, right0 + 30, H - 1), 0);
  // What the drawing leaves for the next call.
  EXPECT_EQ(Canvas().PenColor(), kBlack);
  EXPECT_EQ(Canvas().PenWidth(), 1);
  EXPECT_EQ(Canvas().BrushColor(), kWhite);
  EXPECT_EQ(Canvas().FontColor(), kBlack);
  EXPECT_EQ(Canvas().FontSize(), 22);
}

TEST_F(TapeViewTest, AWideSymbolWidensItsCellAndPushesTheOthersOutwards) {
  Machine().SetWorkCell(1, "ABCDEFG");
  Machine().SetWorkCell(TapeLength - 1, "i");
  Draw();
  const int mid = H / 2;
  const int c = Width(" ABCDEFG ");
  ASSERT_GT(c, 60);
  const int x = m + w / 2 + 2;
  EXPECT_EQ(At(x - 1, mid), kBlack);
  EXPECT_EQ(At(x + c, mid), kBlack);
  EXPECT_EQ(At(x + c + 1, mid), kBlack);
  EXPECT_EQ(At(x + c + 2, mid), kWhite);
  EXPECT_EQ(At(x + c + 32, mid), kBlack);  // the blank cell after it
  EXPECT_GT(Ink(x, 1, x + c, H - 1), 50);
  EXPECT_EQ(Ink(x + c + 2, 1, x + c + 32, H - 1), 0);
  // A narrow symbol left of the head keeps the 30-pixel minimum.
  const int l = m - w / 2 - 3;
  EXPECT_EQ(Width(" i "), 30);
  EXPECT_GT(Ink(l - 30, 1, l, H - 1), 5);
  EXPECT_EQ(At(l - 31, mid), kBlack);
}

TEST_F(TapeViewTest, TheTapeWrapsAroundBothEnds) {
  struct TCase {
    int32_t Head, Wide;
    bool OnTheLeft;
  };
  for (const TCase& tc : {TCase{0, TapeLength - 1, true}, TCase{TapeLength - 1, 0, false},
                          TCase{TapeLength - 1, TapeLength - 2, true}}) {
    SCOPED_TRACE(tc.Head);
    Machine().ClearWorkTape();
    Machine().SetWorkCell(tc.Wide, "WWWW");
    Machine().SetHeadPos(tc.Head);
    Draw();
    const int mid = H / 2;
    const int c = Width(" WWWW ");
    ASSERT_GT(c, 40);
    if (tc.OnTheLeft) {
      const int x = m - w / 2 - 3;
      EXPECT_EQ(At(x, mid), kBlack);
      EXPECT_EQ(At(x - c - 1, mid), kBlack);
      EXPECT_EQ(At(x - c - 2, mid), kBlack);
      EXPECT_EQ(At(x - c - 3, mid), kWhite);
      EXPECT_GT(Ink(x - c, 1, x, H - 1), 50);
    } else {
      const int x = m + w / 2 + 2;
      EXPECT_EQ(At(x + c, mid), kBlack);
      EXPECT_EQ(At(x + c + 1, mid), kBlack);
      EXPECT_EQ(At(x + c + 2, mid), kWhite);
      EXPECT_GT(Ink(x, 1, x + c, H - 1), 50);
    }
  }
}

TEST_F(TapeViewTest, AnImageTooNarrowForANeighbourShowsTheHeadCellAlone) {
  Draw();
  frm->imgTape.SetWidth(w + 2);
  Draw();
  ASSERT_EQ(Canvas().Width(), w + 2);
  int black = 0;
  for (int x = 0; x < W; ++x)
    if (At(x, H / 2) == kBlack) ++black;
  EXPECT_EQ(black, 0);
  EXPECT_EQ(At(m - w / 2, y), kYellow);
}

TEST_F(TapeViewTest, TheViewIsRedrawnAtTheNewSizeAtOnce) {
  frm->Show();
  ASSERT_TRUE(test::WaitMapped(frm->Window()));
  frm->SetClientSize(1000, 613);
  ASSERT_TRUE(test::RunLoopUntil([&] { return frm->ClientWidth() == 1000; }, 3000));
  // No layout has run yet, the tape view already has its new width.
  EXPECT_TRUE(frm->tmrResize.Enabled());
  EXPECT_EQ(Canvas().Width(), 1000 - 33);
  EXPECT_EQ(At(Canvas().Width() / 2, 0), kRed);
}

}  // namespace
}  // namespace nastro::ui
