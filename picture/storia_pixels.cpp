/*
 * Turns a trace into colours and pixels. It maps symbols to colours, builds the caption's text,
 * and fills a buffer of 32-bit pixels through a view: first row and column, plus cell size in
 * pixels, which may be fractional. StoriaImage chooses that view and the picture's size for
 * export, and StoriaRowAt maps a pixel's y back to a trace row. PaintStoriaPixels works out the
 * cell for each pixel column once, so each pixel line only looks values up.
 */
#include "picture/storia_pixels.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "ui/logic/run_texts.h"

namespace nastro {

namespace {

constexpr uint32_t kOutside = 0xE8E8E8;
// Far apart from one another and from the head's red, readable on white.
constexpr uint32_t kPalette[] = {0x1F4E9A, 0xE8A317, 0x2E8B57, 0x8E44AD, 0x17A2B8, 0x8B5A2B,
                                 0xE377C2, 0x6B6B6B, 0xBCBD22, 0x0B1F3A, 0x9ACD32, 0xFF7F0E};
constexpr int kPaletteSize = static_cast<int>(std::size(kPalette));

// HSV with full value: hue in [0, 1).
uint32_t Hue(double h, double saturation) {
  // These are the usual triangular hue-to-RGB ramps, each channel between 0 and 1.
  const double r = std::clamp(std::fabs(h * 6 - 3) - 1, 0.0, 1.0);
  const double g = std::clamp(2 - std::fabs(h * 6 - 2), 0.0, 1.0);
  const double b = std::clamp(2 - std::fabs(h * 6 - 4), 0.0, 1.0);
  const auto channel = [&](double c) {
    // Scaled by 0.85, no channel goes past 217, so no colour reaches white. With saturation 0.45,
    // a zero ramp gives 119.
    return static_cast<uint32_t>(std::lround(255 * (1 - saturation * (1 - c)) * 0.85));
  };
  return channel(r) << 16 | channel(g) << 8 | channel(b);
}

}  // namespace

uint32_t StoriaColour(uint16_t symbol) {
  if (symbol == 0) return 0xFFFFFF;
  if (symbol <= kPaletteSize) return kPalette[symbol - 1];
  // Golden-ratio steps round the hue circle, away from pure red.
  const double h = std::fmod(0.08 + (symbol - kPaletteSize) * 0.6180339887, 0.84);
  return Hue(0.08 + h, 0.45 + 0.4 * ((symbol / 7) % 2));
}

std::string StoriaCaption(const TTrace& trace) {
  std::string text = "Passi 0–" + ui::GroupThousands(trace.LastStep) + ": ";
  if (trace.EveryStep()) {
    text += "una riga per passo";
  } else {
    const auto rows = static_cast<int64_t>(trace.Rows());
    text += ui::GroupThousands(rows) + " righe a intervalli regolari, una ogni " +
            ui::GroupThousands(rows > 1 ? (trace.LastStep + rows - 2) / (rows - 1) : 0) +
            " passi circa";
  }
  const int32_t cells = trace.Columns.Count;
  text += "; " + ui::GroupThousands(cells) + (cells == 1 ? " cella" : " celle");
  return text;
}

void PaintStoriaPixels(const TTrace& trace, const TStoriaView& view, uint32_t* pixels, int width,
                       int height, size_t stride) {
  const int64_t rows = static_cast<int64_t>(trace.Rows());
  const int64_t columns = trace.Columns.Count;
  // Column of each pixel column, and where in its cell it falls.
  std::vector<int64_t> column(static_cast<size_t>(width)), nextColumn(static_cast<size_t>(width));
  std::vector<uint8_t> middleX(static_cast<size_t>(width));
  // Only cells at least 5 pixels each way show the head as a square. Smaller cells turn the whole
  // pixel red.
  const bool bigCells = view.CellWidth >= 5 && view.RowHeight >= 5;
  // The head's square in a big cell: half the cell's shorter side, in its middle.
  const double half = std::min(view.CellWidth, view.RowHeight) / 4;
  for (int x = 0; x < width; ++x) {
    const double at = view.FirstColumn + (x + 0.5) / view.CellWidth;
    const double next = view.FirstColumn + (x + 1) / view.CellWidth;
    column[x] = static_cast<int64_t>(std::floor(view.FirstColumn + x / view.CellWidth));
    // nextColumn is the first cell past the pixel's right edge, and always at least one cell past
    // its own. With CellWidth 0.25, pixel 2 spans cells 8 to 11, and the head in any of them
    // colours it.
    nextColumn[x] = std::max(column[x] + 1, static_cast<int64_t>(std::ceil(next)));
    const double fromMiddle = (at - std::floor(at) - 0.5) * view.CellWidth;
    // The pixel counts as middle when its centre lies within a quarter of the shorter side from
    // the cell's middle. A 12-pixel cell gets a square about 6 pixels wide.
    middleX[x] = std::fabs(fromMiddle) < half;
  }
  for (int y = 0; y < height; ++y) {
    uint32_t* line = pixels + static_cast<size_t>(y) * stride;
    const double at = view.FirstRow + y / view.RowHeight;
    const auto row = static_cast<int64_t>(std::floor(at));
    // Rows above or below the trace, including the caption band, are painted grey.
    if (row < 0 || row >= rows) {
      std::fill_n(line, width, 0xFF000000u | kOutside);
      continue;
    }
    const double centre = view.FirstRow + (y + 0.5) / view.RowHeight;
    const bool middleY = std::fabs((centre - std::floor(centre) - 0.5) * view.RowHeight) < half;
    const int64_t head = trace.Heads[static_cast<size_t>(row)];
    const uint16_t* cells = trace.Cells.data() + static_cast<size_t>(row) * columns;
    // The colour is recomputed only when the symbol changes along the line. The start, 0 and
    // white, matches StoriaColour(0).
    uint16_t lastSymbol = 0;
    uint32_t lastColour = 0xFFFFFF;
    for (int x = 0; x < width; ++x) {
      const int64_t c = column[x];
      if (c < 0 || c >= columns) {
        line[x] = 0xFF000000u | kOutside;
        continue;
      }
      const bool onHead =
          bigCells ? (c == head && middleX[x] && middleY) : (head >= c && head < nextColumn[x]);
      if (onHead) {
        line[x] = 0xFF000000u | kStoriaHead;
        continue;
      }
      // Where a pixel covers several cells, it takes the colour of the leftmost one.
      const uint16_t symbol = cells[c];
      if (symbol != lastSymbol) {
        lastSymbol = symbol;
        lastColour = StoriaColour(symbol);
      }
      line[x] = 0xFF000000u | (symbol == 0 ? 0xFFFFFFu : lastColour);
    }
  }
}

TStoriaImage StoriaImage(const TTrace& trace) {
  const double columns = trace.Columns.Count;
  const double rows = static_cast<double>(std::max<size_t>(trace.Rows(), 1));
  TStoriaImage image;
  TStoriaView& view = image.View;
  // Square cells of whole pixels (1 to 24) while the cells are few; past 16,000 columns a pixel
  // stands for several.
  if (columns > 16000) {
    view.CellWidth = 16000 / columns;
    view.RowHeight = std::clamp(std::floor(1200 / rows), 1.0, 24.0);
  } else {
    // Example: 100 columns and 50 rows give min(16, 24) = 16-pixel cells.
    view.CellWidth = view.RowHeight = std::min(std::clamp(std::floor(1600 / columns), 1.0, 24.0),
                                               std::clamp(std::floor(1200 / rows), 1.0, 24.0));
  }
  // A negative first row puts the caption's height in pixels above row 0.
  view.FirstRow = -kStoriaCaptionHeight / view.RowHeight;
  image.Width = std::max(static_cast<int>(std::ceil(columns * view.CellWidth)), 480);
  image.Height = static_cast<int>(std::ceil(rows * view.RowHeight)) + kStoriaCaptionHeight;
  return image;
}

int64_t StoriaRowAt(const TTrace& trace, const TStoriaView& view, double y) {
  const auto row = static_cast<int64_t>(std::floor(view.FirstRow + y / view.RowHeight));
  // Any y outside the rows, including the caption band, answers -1.
  return row >= 0 && row < static_cast<int64_t>(trace.Rows()) ? row : -1;
}

}  // namespace nastro
