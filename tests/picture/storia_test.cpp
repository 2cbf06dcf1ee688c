// The "Storia" picture as pixels: a run's rows painted at several zooms, its caption, its PNG.
#include "picture/storia.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/run.h"
#include "core/trace.h"
#include "files/errors.h"
#include "tests/files/temp_dir.h"

namespace nastro {
namespace {

struct TImage {
  cairo_surface_t* Surface;
  explicit TImage(int w, int h) : Surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)) {}
  explicit TImage(cairo_surface_t* s) : Surface(s) {}
  ~TImage() { cairo_surface_destroy(Surface); }
  uint32_t At(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(Surface) + y * cairo_image_surface_get_stride(Surface);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  }
};

// Writes "1" walking right three cells, then walks back over them writing "2".
TTrace ThereAndBack(TMachine& m) {
  m.SetRules({{"a", "", "a", "1", ">"}, {"a", "x", "b", "x", "<"}, {"b", "1", "b", "2", "<"}});
  m.SetWorkCell(3, "x");
  m.SetCurrentState("a");
  RunMachine(m, {0, false});
  return TraceHistory(m);
}

TEST(Storia, EachCellIsItsSymbolsColourAndTheHeadIsRed) {
  TMachine m;
  const TTrace t = ThereAndBack(m);
  // Steps 0..7 (halts on the blank left of cell 0), columns -1 .. 3.
  ASSERT_EQ(t.Rows(), 8u);
  ASSERT_EQ(t.Columns, (TTapeRun{TapeLength - 1, 5}));
  const uint16_t one = t.At(7, 1), two = t.At(7, 2), x = t.At(0, 4);
  EXPECT_EQ(t.Symbols[one], "2");
  EXPECT_EQ(t.Symbols[x], "x");
  // One pixel per cell: the head's cell is red, the others their symbol's colour.
  TImage small(5, 8);
  PaintStoria(t, {}, small.Surface);
  EXPECT_EQ(small.At(1, 0), kStoriaHead);  // step 0: the head on cell 0
  EXPECT_EQ(small.At(0, 0), 0xFFFFFFu);    // blank white
  EXPECT_EQ(small.At(4, 0), StoriaColour(x));
  EXPECT_EQ(small.At(1, 7), StoriaColour(two));
  EXPECT_EQ(small.At(0, 7), kStoriaHead);  // halted left of cell 0
  // Ten pixels per cell: the head is a red square in the middle, the symbol round it.
  TImage big(50, 80);
  PaintStoria(t, {0, 0, 10, 10}, big.Surface);
  EXPECT_EQ(big.At(15, 75), StoriaColour(two));
  EXPECT_EQ(big.At(4, 75), kStoriaHead);
  EXPECT_EQ(big.At(1, 71), 0xFFFFFFu);
  // Panned and zoomed out: past the picture light grey; rows found back from a point.
  TImage panned(10, 10);
  PaintStoria(t, {3, 6, 1, 1}, panned.Surface);
  EXPECT_EQ(panned.At(1, 0), StoriaColour(x));
  EXPECT_NE(panned.At(5, 0), StoriaColour(0));
  EXPECT_NE(panned.At(0, 5), StoriaColour(0));
  EXPECT_EQ(StoriaRowAt(t, {0, 2, 10, 10}, 35), 5);
  EXPECT_EQ(StoriaRowAt(t, {0, 2, 10, 10}, -25), -1);
  EXPECT_EQ(StoriaRowAt(t, {0, 2, 10, 10}, 65), -1);
  // Many cells in a pixel: the head shows whenever it is among them.
  TImage one_pixel(1, 8);
  PaintStoria(t, {0, 0, 0.2, 1}, one_pixel.Surface);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(one_pixel.At(0, y), kStoriaHead) << y;
}

TEST(Storia, ColoursAreDistinctAndTheCaptionSaysHowRowsWereChosen) {
  std::vector<uint32_t> seen;
  for (uint16_t s = 0; s < 40; ++s) {
    const uint32_t c = StoriaColour(s);
    EXPECT_NE(c, kStoriaHead);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), c), 0) << s;
    seen.push_back(c);
  }
  TMachine m;
  EXPECT_EQ(StoriaCaption(ThereAndBack(m)), "Passi 0–7: una riga per passo; 5 celle");
  m.SetRules({{"s", "", "s", "1", ">"}});
  m.ClearWorkTape();
  m.SetCurrentState("s");
  RunMachine(m, {10'000, false});
  EXPECT_EQ(StoriaCaption(TraceHistory(m)),
            "Passi 0–10.000: 1.000 righe a intervalli regolari, una ogni 11 passi circa; "
            "10.001 celle");
}

TEST(Storia, APlainBufferHoldsTheSurfacesPixelsRowsApartByItsStride) {
  TMachine m;
  const TTrace t = ThereAndBack(m);
  const TStoriaView view{-0.5, 0.25, 7, 9};
  constexpr int kWidth = 40, kHeight = 70, kStride = kWidth + 3;
  TImage surface(kWidth, kHeight);
  PaintStoria(t, view, surface.Surface);
  // Padding after each row is left as it was: the web page hands over rows of exactly `width`.
  std::vector<uint32_t> pixels(static_cast<size_t>(kStride) * kHeight, 0x12345678u);
  PaintStoriaPixels(t, view, pixels.data(), kWidth, kHeight, kStride);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(pixels[static_cast<size_t>(y) * kStride + x], 0xFF000000u | surface.At(x, y))
          << x << ", " << y;
    for (int x = kWidth; x < kStride; ++x)
      ASSERT_EQ(pixels[static_cast<size_t>(y) * kStride + x], 0x12345678u);
  }
}

TEST(Storia, TheImagesCellsAreSquareAndWholeUntilTheColumnsAreTooMany) {
  struct TCase {
    int32_t Columns;
    size_t Rows;
    double CellWidth, RowHeight;
    int Width, Height;
  };
  const TCase cases[] = {
      {5, 8, 24, 24, 480, 22 + 8 * 24},           // few cells: the largest, at least 480 wide
      {100, 1000, 1, 1, 480, 22 + 1000},          // many rows: a pixel each, square
      {400, 50, 4, 4, 1600, 22 + 200},            // 1600 across at most
      {20000, 10, 0.8, 24, 16000, 22 + 10 * 24},  // past 16,000 columns a pixel holds several
  };
  for (const TCase& c : cases) {
    TTrace t;
    t.Columns.Count = c.Columns;
    t.Steps.resize(c.Rows);
    const TStoriaImage image = StoriaImage(t);
    EXPECT_DOUBLE_EQ(image.View.CellWidth, c.CellWidth) << c.Columns;
    EXPECT_DOUBLE_EQ(image.View.RowHeight, c.RowHeight) << c.Columns;
    EXPECT_EQ(image.Width, c.Width) << c.Columns;
    EXPECT_EQ(image.Height, c.Height) << c.Columns;
    // The first row starts right under the caption band.
    EXPECT_DOUBLE_EQ(-image.View.FirstRow * image.View.RowHeight, kStoriaCaptionHeight);
  }
}

TEST(Storia, ThePngHoldsTheCaptionBandAndTheCells) {
  TMachine m;
  const TTrace t = ThereAndBack(m);
  nastro::test::TTempDir folder;
  const std::string path = folder.File("storia.png");
  WriteStoriaPng(t, path);
  TImage png(cairo_image_surface_create_from_png(path.c_str()));
  ASSERT_EQ(cairo_surface_status(png.Surface), CAIRO_STATUS_SUCCESS);
  // 24-pixel cells (the largest), under a 22-pixel caption band; at least 480 wide.
  EXPECT_EQ(cairo_image_surface_get_width(png.Surface), 480);
  EXPECT_EQ(cairo_image_surface_get_height(png.Surface), 22 + 8 * 24);
  EXPECT_EQ(png.At(24 * 4 + 2, 22 + 2), StoriaColour(t.At(0, 4)));
  EXPECT_EQ(png.At(24 + 12, 22 + 12), kStoriaHead);
  // A folder that does not exist: an Italian message, nothing written.
  EXPECT_THROW(WriteStoriaPng(t, folder.File("no/such/storia.png")), TNastroError);
}

}  // namespace
}  // namespace nastro
