// The "Storia" picture without any drawing library: a symbol's colour, the caption, a view's
// pixels painted into a plain buffer, the row under a point. The window and nastro-run reach it
// through picture/storia.h (cairo); the web page's WebAssembly build uses it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/trace.h"

namespace nastro {

// 0xRRGGBB of a symbol index: 0 (the blank) white, then colours far apart from one another and
// from the head's red.
uint32_t StoriaColour(uint16_t symbol);
inline constexpr uint32_t kStoriaHead = 0xD00000;

// What the picture says of itself: "Passi 0–60: una riga per passo; 12 celle", or, sampled,
// "Passi 0–47.176.870: 1.000 righe a intervalli regolari, una ogni 47.224 passi circa; …".
std::string StoriaCaption(const TTrace& trace);

// Where the picture stands in a view: pixel (x, y) of the view shows column
// FirstColumn + x / CellWidth and row FirstRow + y / RowHeight (fractions allowed both ways: a
// cell may take many pixels or a pixel many cells).
struct TStoriaView {
  double FirstColumn = 0, FirstRow = 0;
  double CellWidth = 1, RowHeight = 1;  // pixels per column, per row
};

// Paints the view over all of `width` x `height` pixels, each 0xFFRRGGBB, rows `stride` pixels
// apart: outside the picture light grey. Where a pixel covers many cells it shows the first one,
// and the head when the head is among them; a cell of five pixels or more each way shows the head
// as a red square in its middle (half its shorter side), so the symbol stays visible around it.
void PaintStoriaPixels(const TTrace& trace, const TStoriaView& view, uint32_t* pixels, int width,
                       int height, size_t stride);

// The whole picture as an image file holds it: the caption on a band kStoriaCaptionHeight pixels
// tall at the top, the rows below in square cells of 1 to 24 pixels so that the picture is about
// 1600 x 1200 at most when the cells allow it, columns sampled past 16,000; at least 480 wide.
inline constexpr int kStoriaCaptionHeight = 22;
struct TStoriaImage {
  TStoriaView View;  // FirstRow negative: the rows start below the caption band
  int Width = 0, Height = 0;
};
TStoriaImage StoriaImage(const TTrace& trace);

// The row a point of the view falls on (-1 outside the rows).
int64_t StoriaRowAt(const TTrace& trace, const TStoriaView& view, double y);

}  // namespace nastro
