// The "Storia" picture: a run's rows of tape (core/trace.h) as pixels, one row per kept step top
// to bottom, one column per cell, a colour per symbol (the blank white), the head in red. Drawn
// with cairo image surfaces, no GTK: the window paints the part in view, nastro-run writes a PNG.
#pragma once

#include <cairo.h>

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

// Paints the view into an image surface (CAIRO_FORMAT_RGB24 or ARGB32) over all its pixels:
// outside the picture light grey. Where a pixel covers many cells it shows the first one, and
// the head when the head is among them; a cell of five pixels or more each way shows the head as
// a red square in its middle (half its shorter side), so the symbol stays visible around it.
void PaintStoria(const TTrace& trace, const TStoriaView& view, cairo_surface_t* image);

// Joins the head's cells of consecutive rows in view with a thin red line, when rows are three
// pixels tall or more (denser rows already show the path as the head's pixels).
void StrokeStoriaHeadPath(cairo_t* cr, const TTrace& trace, const TStoriaView& view, int width,
                          int height);

// The row a point of the view falls on (-1 outside the rows).
int64_t StoriaRowAt(const TTrace& trace, const TStoriaView& view, double y);

// The whole picture as a PNG file: the caption above, square cells of 1 to 24 pixels so that the
// picture is about 1600 x 1200 at most when the cells allow it, columns sampled past 16,000 (a
// PNG wider than cairo allows would not be written). Written safely (see WriteFileBytes); throws
// TNastroError.
void WriteStoriaPng(const TTrace& trace, const std::string& path);

}  // namespace nastro
