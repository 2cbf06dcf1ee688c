// An image control whose picture is a bitmap kept between calls (a cairo image surface),
// drawn on through a canvas with a pen, a brush and a font, and shown at its natural size.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>
#include <pango/pango.h>

#include <cstddef>
#include <functional>
#include <string>

#include "ui/toolkit/control.h"

namespace nastro::ui {

// Rectangles are (left, top, right, bottom) with right and bottom exclusive. A pen of
// width p draws a line on column x over the columns x - p/2 ... x - p/2 + p - 1.
class TCanvas {
 public:
  TCanvas();
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TColor PenColor() const { return FPenColor; }
  int PenWidth() const { return FPenWidth; }
  TColor BrushColor() const { return FBrushColor; }
  TColor FontColor() const { return FFontColor; }
  int FontSize() const { return FFontSize; }  // points
  void SetPenColor(TColor color) { FPenColor = color; }
  void SetPenWidth(int width) { FPenWidth = width < 1 ? 1 : width; }
  void SetBrushColor(TColor color) { FBrushColor = color; }
  void SetFontColor(TColor color) { FFontColor = color; }
  void SetFontSize(int points);

  // Interior filled with the brush, outlined with the pen.
  void Rectangle(int left, int top, int right, int bottom);
  // Outline with the pen only.
  void Frame(int left, int top, int right, int bottom);
  // Text in the font colour on a box of the brush colour as large as the text.
  void TextOut(int x, int y, const std::string& text);
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // 0xRRGGBB of one pixel (black outside the bitmap).
  TColor Pixel(int x, int y) const;
  cairo_surface_t* Surface() const { return FSurface; }

 private:
  friend class TImage;
  void SetSize(int width, int height);
  void SetSurface(cairo_surface_t* surface);  // takes ownership
  void FillBox(int left, int top, int right, int bottom, TColor color);
  void Outline(int left, int top, int right, int bottom);
  void TextSize(const std::string& text, int& width, int& height);
  void Changed() {
    if (OnChange) OnChange();
  }

  cairo_surface_t* FSurface = nullptr;
  cairo_t* FCairo = nullptr;
  PangoLayout* FLayout = nullptr;
  int FWidth = 0, FHeight = 0;
  TColor FPenColor = 0x000000;
  int FPenWidth = 1;
  TColor FBrushColor = 0xFFFFFF;
  TColor FFontColor = 0x000000;
  int FFontSize = 10;
  std::function<void()> OnChange;
};

class TImage : public TControl {
 public:
  explicit TImage(TForm& form);
  TCanvas& Canvas() { return FCanvas; }
  const TCanvas& Canvas() const { return FCanvas; }
  // Resizes the bitmap; what it held is gone, the canvas keeps pen, brush and font.
  void SetBitmapSize(int width, int height);
  // Replaces the bitmap by a PNG picture, alpha channel included; false if unreadable.
  bool LoadPng(const unsigned char* data, std::size_t size);

 private:
  static gboolean Expose(GtkWidget* widget, GdkEventExpose* event, gpointer self);
  TCanvas FCanvas;
};

}  // namespace nastro::ui
