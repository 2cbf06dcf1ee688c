/*
 * TCanvas holds a cairo image surface with its cairo context and a Pango layout. It draws filled
 * boxes, outlines and text onto that surface and calls Changed after each drawing call. TImage
 * owns a canvas and queues a redraw whenever the canvas changes, and its expose handler paints the
 * surface at the control's position on the parent's window. PNG data are read from memory into a
 * new surface that replaces the canvas's surface, and Pixel reads colours straight back from the
 * surface's memory.
 */
#include "ui/toolkit/image.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>

#include "ui/toolkit/gtk_helpers.h"

namespace nastro::ui {

namespace {

double ScreenResolution() {
  GdkScreen* screen = gdk_screen_get_default();
  // GDK reports -1 when no resolution is set; 96 is used both then and when there is no screen.
  const double dpi = screen != nullptr ? gdk_screen_get_resolution(screen) : -1;
  return dpi > 0 ? dpi : 96.0;
}

}  // namespace

TCanvas::TCanvas() {
  PangoFontMap* fontMap = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(fontMap);
  // Point sizes are turned into pixels at the screen's resolution, so text here matches the size
  // of text in widgets.
  pango_cairo_context_set_resolution(context, ScreenResolution());
  FLayout = pango_layout_new(context);
  g_object_unref(context);
  // A 0×0 surface keeps FCairo and FSurface non-null from the start, so SetSize and Pixel can
  // always query them.
  SetSurface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 0, 0));
  SetFontSize(FFontSize);
}

TCanvas::~TCanvas() {
  g_object_unref(FLayout);
  cairo_destroy(FCairo);
  cairo_surface_destroy(FSurface);
}

// The canvas takes ownership of the surface and frees the old one first. Width and height are read
// from the new surface, so loading a PNG sets the canvas to the PNG's size.
void TCanvas::SetSurface(cairo_surface_t* surface) {
  if (FCairo != nullptr) cairo_destroy(FCairo);
  if (FSurface != nullptr) cairo_surface_destroy(FSurface);
  FSurface = surface;
  FCairo = cairo_create(surface);
  FWidth = cairo_image_surface_get_width(surface);
  FHeight = cairo_image_surface_get_height(surface);
}

void TCanvas::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Nothing happens at the same size unless the surface is in another format, such as one loaded
  // from a PNG. A new surface starts with all bytes zero, and the old drawing is not copied over.
  if (width == FWidth && height == FHeight &&
      cairo_image_surface_get_format(FSurface) == CAIRO_FORMAT_RGB24)
    return;
  SetSurface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  Changed();
}

void TCanvas::SetFontSize(int points) {
  FFontSize = points;
  // The desktop's default face at the given size.
  GtkStyle* style = gtk_widget_get_default_style();
  PangoFontDescription* desc = style != nullptr && style->font_desc != nullptr
                                   ? pango_font_description_copy(style->font_desc)
                                   : pango_font_description_from_string("Sans");
  // Pango measures sizes in 1/PANGO_SCALE of a point.
  pango_font_description_set_size(desc, points * PANGO_SCALE);
  pango_layout_set_font_description(FLayout, desc);
  pango_font_description_free(desc);
}

void TCanvas::FillBox(int left, int top, int right, int bottom, TColor color) {
  // Right and bottom are exclusive, so an empty or inverted box draws nothing.
  if (right <= left || bottom <= top) return;
  cairo_rectangle(FCairo, left, top, right - left, bottom - top);
  SetCairoColor(FCairo, color);
  cairo_fill(FCairo);
}

void TCanvas::Outline(int left, int top, int right, int bottom) {
  // Draws the pen as four bands centred on the edge pixels. For the box (10,10,20,20) with p = 3
  // and off = 1, the top band covers rows 9–11 and the left band columns 9–11, while the bottom
  // and right bands are centred on row 19 and column 19.
  const int p = FPenWidth, off = p / 2;
  const int x0 = left - off, x1 = right - 1 - off + p;  // outer columns, x1 exclusive
  const int y0 = top - off, y1 = bottom - 1 - off + p;
  FillBox(x0, y0, x1, top - off + p, FPenColor);     // top
  FillBox(x0, bottom - 1 - off, x1, y1, FPenColor);  // bottom
  FillBox(x0, y0, left - off + p, y1, FPenColor);    // left
  FillBox(right - 1 - off, y0, x1, y1, FPenColor);   // right
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  // The fill comes first, so the outline is drawn over the brush colour.
  FillBox(left, top, right, bottom, FBrushColor);
  Outline(left, top, right, bottom);
  Changed();
}

void TCanvas::Frame(int left, int top, int right, int bottom) {
  Outline(left, top, right, bottom);
  Changed();
}

void TCanvas::TextSize(const std::string& text, int& width, int& height) {
  pango_layout_set_text(FLayout, text.data(), static_cast<int>(text.size()));
  pango_layout_get_pixel_size(FLayout, &width, &height);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  int w = 0, h = 0;
  TextSize(text, w, h);
  // A box of exactly the text's size is filled in the brush colour, so the text is drawn on an
  // opaque background.
  FillBox(x, y, x + w, y + h, FBrushColor);
  // The layout's top-left corner is placed at (x, y).
  cairo_move_to(FCairo, x, y);
  SetCairoColor(FCairo, FFontColor);
  pango_cairo_show_layout(FCairo, FLayout);
  Changed();
}

int TCanvas::TextWidth(const std::string& text) {
  int w = 0, h = 0;
  TextSize(text, w, h);
  return w;
}

int TCanvas::TextHeight(const std::string& text) {
  int w = 0, h = 0;
  TextSize(text, w, h);
  return h;
}

TColor TCanvas::Pixel(int x, int y) const {
  // Points outside the surface read as 0, the same value as a black pixel.
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
  // Flushing first makes sure any pending cairo drawing has reached memory before it is read.
  cairo_surface_flush(FSurface);
  const unsigned char* row =
      cairo_image_surface_get_data(FSurface) + y * cairo_image_surface_get_stride(FSurface);
  uint32_t pixel;
  std::memcpy(&pixel, row + 4 * x, sizeof pixel);
  // Each pixel is a 32-bit word in native byte order with red in bits 16–23. The mask drops the
  // top byte and leaves 0xRRGGBB.
  return pixel & 0xFFFFFF;
}

// ---- TImage

// No window of its own: controls placed over the picture (a label on the splash) stay
// visible, and what the bitmap does not cover shows the form behind it.
TImage::TImage(TForm& form) : TControl(form, gtk_event_box_new()) {
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(Widget()), FALSE);
  Connect(Widget(), "expose-event", G_CALLBACK(Expose));
  // Every change to the canvas queues a repaint of the control.
  FCanvas.OnChange = [this] { gtk_widget_queue_draw(Widget()); };
}

void TImage::SetBitmapSize(int width, int height) {
  FCanvas.SetSize(width, height);
}

namespace {
struct TPngSource {
  const unsigned char* Data;
  std::size_t Size, Pos;
};
cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
  auto* src = static_cast<TPngSource*>(closure);
  // Size - Pos cannot wrap because Pos never passes Size. A short read ends the load with a read
  // error.
  if (src->Size - src->Pos < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, src->Data + src->Pos, length);
  src->Pos += length;
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

bool TImage::LoadPng(const unsigned char* data, std::size_t size) {
  TPngSource source{data, size, 0};
  // On failure cairo returns a surface in an error state rather than null, hence the status check.
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &source);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  FCanvas.SetSurface(surface);
  FCanvas.Changed();
  return true;
}

gboolean TImage::Expose(GtkWidget* widget, GdkEventExpose* event, gpointer self) {
  auto* image = static_cast<TImage*>(self);
  const GtkAllocation& a = widget->allocation;
  // With no window of its own, the widget draws on its parent's window, so drawing is offset by
  // the allocation.
  cairo_t* cr = gdk_cairo_create(widget->window);  // the parent's window
  // The clip is the exposed region intersected with the control's box, so the bitmap never paints
  // outside the control.
  gdk_cairo_region(cr, event->region);
  cairo_clip(cr);
  cairo_rectangle(cr, a.x, a.y, a.width, a.height);
  cairo_clip(cr);
  // The bitmap's origin is the control's top-left corner; the area it does not cover is left
  // unpainted.
  cairo_set_source_surface(cr, image->FCanvas.Surface(), a.x, a.y);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Returning FALSE lets the expose go on to the default handling, so child widgets are drawn as
  // well.
  return FALSE;
}

}  // namespace nastro::ui
