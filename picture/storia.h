// The "Storia" picture: a run's rows of tape (core/trace.h) as pixels, one row per kept step top
// to bottom, one column per cell, a colour per symbol (the blank white), the head in red. Drawn
// with cairo image surfaces, no GTK: the window paints the part in view, nastro-run writes a PNG.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "core/trace.h"
#include "picture/storia_pixels.h"

namespace nastro {

// PaintStoriaPixels into an image surface (CAIRO_FORMAT_RGB24 or ARGB32), over all its pixels.
void PaintStoria(const TTrace& trace, const TStoriaView& view, cairo_surface_t* image);

// Joins the head's cells of consecutive rows in view with a thin red line, when rows are three
// pixels tall or more (denser rows already show the path as the head's pixels).
void StrokeStoriaHeadPath(cairo_t* cr, const TTrace& trace, const TStoriaView& view, int width,
                          int height);

// The whole picture as a PNG file, placed as StoriaImage says (past 16,000 columns sampled: a
// PNG wider than cairo allows would not be written). Written safely (see WriteFileBytes); throws
// TNastroError.
void WriteStoriaPng(const TTrace& trace, const std::string& path);

}  // namespace nastro
