// The tape around the head, repainted whole on the image's bitmap.
#include <algorithm>
#include <string>

#include "ui/window/main_window.h"

namespace nastro::ui {

namespace {

constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clYellow = 0xFFFF00;
constexpr TColor clBlue = 0x0000FF;
constexpr TColor clRed = 0xFF0000;

// A blank cell shows three spaces, a symbol one space on each side.
std::string CellLabel(const std::string& symbol) {
  return symbol.empty() ? std::string("   ") : " " + symbol + " ";
}

int CellWidth(TCanvas& canvas, const std::string& label) {
  return std::max(canvas.TextWidth(label), 30);
}

}  // namespace

void TfrmMain::DrawTape() {
  const int W = imgTape.Width(), H = imgTape.Height();
  TCanvas& canvas = imgTape.Canvas();
  imgTape.SetBitmapSize(W, H);
  canvas.SetFontSize(22);
  canvas.SetBrushColor(clWhite);
  canvas.Rectangle(-1, -1, W, H);  // with whatever pen is current: black, 1 pixel

  const int m = W / 2;
  const TMachine& machine = FSession.Machine();
  const int32_t head = machine.HeadPos();
  const std::string t = CellLabel(machine.WorkCell(head));
  const int w = CellWidth(canvas, t);
  const int d = canvas.TextHeight("Xq");
  const int y = (H - d) / 2;

  canvas.SetBrushColor(clYellow);
  canvas.SetFontColor(clBlue);
  canvas.TextOut(m - w / 2, y, t);
  canvas.SetPenColor(clRed);
  canvas.SetPenWidth(2);
  canvas.Frame(m - w / 2 - 2, 0, m + w / 2 + 2, H);

  canvas.SetPenColor(clBlack);
  canvas.SetPenWidth(1);
  canvas.SetFontColor(clBlack);
  canvas.SetBrushColor(clWhite);

  // To the right of the head, as long as a cell starts inside the image.
  int x = m + w / 2 + 2;
  for (int64_t k = int64_t{head} + 1; x <= W; ++k) {
    const std::string label = CellLabel(machine.WorkCell(TapeIndex(k)));
    const int c = CellWidth(canvas, label);
    canvas.TextOut(x, y, label);
    canvas.Frame(x - 1, 0, x + c + 1, H);
    x += c + 2;
  }
  // To the left, as long as a cell ends inside the image.
  x = m - w / 2 - 3;
  for (int64_t k = int64_t{head} - 1; x >= 0; --k) {
    const std::string label = CellLabel(machine.WorkCell(TapeIndex(k)));
    const int c = CellWidth(canvas, label);
    canvas.TextOut(x - c, y, label);
    canvas.Frame(x - c - 1, 0, x + 1, H);
    x -= c + 2;
  }
}

}  // namespace nastro::ui
