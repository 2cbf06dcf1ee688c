/*
 * Paints a run's trace into cairo image surfaces and writes the whole picture as a PNG.
 * PaintStoria hands the surface's own pixel buffer to PaintStoriaPixels, with a flush before and a
 * mark-dirty after so that cairo drawing and the direct writes stay in order. StrokeStoriaHeadPath
 * then draws through a cairo context over that same surface. WriteStoriaPng chains these steps:
 * placement from StoriaImage, pixels, head path, caption band. It encodes the result in memory and
 * hands the bytes to WriteFileBytes.
 */
#include "picture/storia.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "files/errors.h"
#include "files/textfile.h"

namespace nastro {

namespace {

constexpr uint32_t kCaptionBack = 0xF4F4F4;
constexpr int kCaptionHeight = kStoriaCaptionHeight;

struct TSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct TContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using TSurface = std::unique_ptr<cairo_surface_t, TSurfaceDeleter>;
using TContext = std::unique_ptr<cairo_t, TContextDeleter>;

}  // namespace

void PaintStoria(const TTrace& trace, const TStoriaView& view, cairo_surface_t* image) {
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  // cairo gives no data for a surface that is not an image surface or is in error, and then
  // nothing is painted.
  if (data == nullptr) return;
  // Both image formats keep a pixel in one native 32-bit word, 0xAARRGGBB.
  PaintStoriaPixels(trace, view, reinterpret_cast<uint32_t*>(data),
                    cairo_image_surface_get_width(image), cairo_image_surface_get_height(image),
                    static_cast<size_t>(cairo_image_surface_get_stride(image)) / 4);
  // Tells cairo its pixels were changed behind its back, so later cairo drawing on the surface
  // starts from them.
  cairo_surface_mark_dirty(image);
}

void StrokeStoriaHeadPath(cairo_t* cr, const TTrace& trace, const TStoriaView& view, int width,
                          int height) {
  // A single row has no segment to draw.
  if (view.RowHeight < 3 || trace.Rows() < 2) return;
  const auto rows = static_cast<int64_t>(trace.Rows());
  // One row beyond each edge of the view is included, so segments that cross into view from
  // outside are drawn and then cut by the clip. With FirstRow 10.4, a height of 100 and RowHeight
  // 4, rows 9 to 37 are taken, capped at the last row.
  const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(view.FirstRow)) - 1);
  const int64_t last = std::min<int64_t>(
      rows - 1, static_cast<int64_t>(std::ceil(view.FirstRow + height / view.RowHeight)) + 1);
  const auto x = [&](int64_t row) {
    // Both x and y aim at the middle of the head's cell.
    return (trace.Heads[static_cast<size_t>(row)] + 0.5 - view.FirstColumn) * view.CellWidth;
  };
  const auto y = [&](int64_t row) { return (row + 0.5 - view.FirstRow) * view.RowHeight; };
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  // An alpha of 0.7 lets the cells under the line show through.
  cairo_set_source_rgba(cr, ((kStoriaHead >> 16) & 0xFF) / 255.0,
                        ((kStoriaHead >> 8) & 0xFF) / 255.0, (kStoriaHead & 0xFF) / 255.0, 0.7);
  // A sixth of the cell's shorter side, kept between 1 and 3 pixels: 12-pixel cells give a 2-pixel
  // line.
  cairo_set_line_width(cr, std::clamp(std::min(view.CellWidth, view.RowHeight) / 6, 1.0, 3.0));
  bool drawing = false;
  for (int64_t row = first; row <= last; ++row) {
    // A row with a negative head breaks the line, and the next row with a head starts a new
    // subpath with move_to.
    if (trace.Heads[static_cast<size_t>(row)] < 0) {
      drawing = false;
      continue;
    }
    if (drawing)
      cairo_line_to(cr, x(row), y(row));
    else
      cairo_move_to(cr, x(row), y(row));
    drawing = true;
  }
  // Every subpath is stroked in one call.
  cairo_stroke(cr);
  cairo_restore(cr);
}

void WriteStoriaPng(const TTrace& trace, const std::string& path) {
  const TStoriaImage placed = StoriaImage(trace);
  TStoriaView view = placed.View;
  const int width = placed.Width, height = placed.Height;
  TSurface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  // A surface that cairo could not create is reported as lack of memory.
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
    throw FileError("scrivere", path, kOutOfMemoryReason);
  // The rows start below the caption band, painted over afterwards: one image, no copy.
  PaintStoria(trace, view, image.get());
  // The context is made only after the direct pixel writes have been marked dirty.
  TContext cr(cairo_create(image.get()));
  StrokeStoriaHeadPath(cr.get(), trace, view, width, height);
  cairo_rectangle(cr.get(), 0, 0, width, kCaptionHeight);
  cairo_set_source_rgb(cr.get(), (kCaptionBack >> 16) / 255.0, ((kCaptionBack >> 8) & 0xFF) / 255.0,
                       (kCaptionBack & 0xFF) / 255.0);
  cairo_fill(cr.get());
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  cairo_select_font_face(cr.get(), "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  // The caption's one line fits the picture: a narrow one writes it smaller, never cut off.
  const std::string caption = StoriaCaption(trace);
  cairo_set_font_size(cr.get(), 12);
  cairo_text_extents_t extents;
  cairo_text_extents(cr.get(), caption.c_str(), &extents);
  // Example: a 600-pixel caption at size 12 on a 480-wide picture is set at 12·472/600 ≈ 9.4.
  if (extents.x_advance > width - 8)
    cairo_set_font_size(cr.get(), std::max(6.0, 12 * (width - 8) / extents.x_advance));
  cairo_move_to(cr.get(), 4, 15);
  cairo_show_text(cr.get(), caption.c_str());
  // Destroys the context so that all drawing is finished before the surface is encoded.
  cr.reset();
  std::string bytes;
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      image.get(),
      [](void* out, const unsigned char* data, unsigned int length) {
        // cairo hands the PNG in chunks, and each chunk is appended to the string.
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  if (status != CAIRO_STATUS_SUCCESS) throw FileError("scrivere", path, kOutOfMemoryReason);
  WriteFileBytes(path, bytes);
}

}  // namespace nastro
