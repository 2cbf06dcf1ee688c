#include "ui/storia/storia_window.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "ui/logic/run_texts.h"
#include "ui/toolkit/application.h"

namespace nastro::ui {

namespace {

constexpr double kMaxFitCell = 64;  // a short run is not blown up beyond this when fitted
constexpr double kMaxCell = 256;    // pixels per cell at the largest zoom
constexpr TColor clCurrentRow = 0x00A000;

struct TSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

}  // namespace

// ---- TStoriaPicture

void TStoriaPicture::SetTrace(TTrace trace) {
  FTrace = std::move(trace);
  FCurrentRow = -1;
  if (!FUserView) FitNow();
  Redraw();
}

void TStoriaPicture::SetCurrentStep(int64_t step) {
  // The last kept row at or before the step.
  const auto it = std::upper_bound(FTrace.Steps.begin(), FTrace.Steps.end(), step);
  const int64_t row = it == FTrace.Steps.begin() ? -1 : (it - FTrace.Steps.begin()) - 1;
  if (row == FCurrentRow) return;
  FCurrentRow = row;
  Redraw();
}

void TStoriaPicture::FitNow() {
  if (FTrace.Rows() == 0 || Width() <= 0 || Height() <= 0) return;
  // The rows fill the view both ways: a long run is tall and narrow, a copy wide.
  FCellWidth = std::min(Width() / static_cast<double>(FTrace.Columns.Count), kMaxFitCell);
  FRowHeight = std::min(Height() / static_cast<double>(FTrace.Rows()), kMaxFitCell);
  FOffsetX = (Width() - FCellWidth * FTrace.Columns.Count) / 2;
  FOffsetY = 0;
}

void TStoriaPicture::ZoomAt(double factor, double x, double y) {
  // The cell under (x, y) stays under it; each axis keeps within one and kMaxCell pixels a
  // cell, or the fitted size when that is smaller.
  const double cx = (x - FOffsetX) / FCellWidth, cy = (y - FOffsetY) / FRowHeight;
  const double minW = std::min(1.0, Width() / static_cast<double>(FTrace.Columns.Count));
  const double minH = std::min(1.0, Height() / std::max<double>(FTrace.Rows(), 1));
  FCellWidth = std::clamp(FCellWidth * factor, minW, kMaxCell);
  FRowHeight = std::clamp(FRowHeight * factor, minH, kMaxCell);
  FOffsetX = x - cx * FCellWidth;
  FOffsetY = y - cy * FRowHeight;
  Zoomed();
}

nastro::TStoriaView TStoriaPicture::Placement() const {
  return {-FOffsetX / FCellWidth, -FOffsetY / FRowHeight, FCellWidth, FRowHeight};
}

void TStoriaPicture::Paint(cairo_t* cr, const GdkRectangle& area) {
  if (area.width <= 0 || area.height <= 0) return;
  // Only the exposed part, pixel for pixel: the cost follows the view, not the run.
  std::unique_ptr<cairo_surface_t, TSurfaceDeleter> image(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.width, area.height));
  nastro::TStoriaView at = Placement();
  at.FirstColumn += area.x / FCellWidth;
  at.FirstRow += area.y / FRowHeight;
  PaintStoria(FTrace, at, image.get());
  cairo_set_source_surface(cr, image.get(), area.x, area.y);
  cairo_paint(cr);
  StrokeStoriaHeadPath(cr, FTrace, Placement(), Width(), Height());
  if (FCurrentRow >= 0) {
    const double y = FOffsetY + (FCurrentRow + 0.5) * FRowHeight;
    cairo_set_source_rgb(cr, ((clCurrentRow >> 16) & 0xFF) / 255.0,
                         ((clCurrentRow >> 8) & 0xFF) / 255.0, (clCurrentRow & 0xFF) / 255.0);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 0, std::floor(y) + 0.5);
    cairo_line_to(cr, Width(), std::floor(y) + 0.5);
    cairo_stroke(cr);
  }
}

void TStoriaPicture::Click(double, double y) {
  const int64_t row = StoriaRowAt(FTrace, Placement(), y);
  if (row >= 0 && OnRowClick) OnRowClick(FTrace.Steps[static_cast<size_t>(row)]);
}

// ---- TfrmStoria

TfrmStoria::TfrmStoria(TDialogs& dialogs)
    : TForm(800, 600, 16),
      btnSaveImage(*this),
      btnFit(*this),
      btnRefresh(*this),
      lblCaption(*this),
      lblHelp(*this),
      pbStoria(*this),
      FDialogs(dialogs) {
  SetCaption("Storia del nastro");
  SetMinSize(400, 300);
  btnSaveImage.SetBounds(8, 8, 150, 32);
  btnSaveImage.SetCaption("Salva immagine");
  btnSaveImage.SetHint("Salva la storia del nastro come immagine PNG");
  btnSaveImage.OnClick = [this] { btnSaveImageClick(); };
  btnFit.SetBounds(166, 8, 100, 32);
  btnFit.SetCaption("Adatta");
  btnFit.SetHint("Adatta la storia alla finestra");
  btnFit.OnClick = [this] { pbStoria.Fit(); };
  btnRefresh.SetBounds(274, 8, 100, 32);
  btnRefresh.SetCaption("Aggiorna");
  btnRefresh.SetHint("Rilegge la storia fino all'ultimo passo raggiunto");
  btnRefresh.OnClick = [this] {
    if (OnRefresh) OnRefresh();
  };
  for (TButton* b : {&btnSaveImage, &btnFit, &btnRefresh}) b->SetShowHint(true);
  // What the picture is, then how to use it, on a band of their own under the buttons.
  lblCaption.SetAutoSize(false);
  lblHelp.SetAutoSize(false);
  lblCaption.SetBounds(8, 44, 784, 18);
  lblHelp.SetBounds(8, 62, 784, 18);
  for (TLabel* l : {&lblCaption, &lblHelp}) {
    l->SetFontHeight(13);
    l->SetAnchors(akLeft | akTop | akRight);
    l->SetEllipsis(true);
  }
  lblHelp.SetCaption(
      "Rotellina: ingrandisce e riduce. Trascinamento: sposta. Clic su una riga: va a quel "
      "passo.");
  pbStoria.SetBounds(0, 84, 800, 516);
  pbStoria.SetAnchors(akLeft | akTop | akRight | akBottom);
  pbStoria.OnRowClick = [this](int64_t step) {
    if (OnGoToStep) OnGoToStep(step);
  };
  dlgSaveImage.FilterName = "Immagine PNG";
  dlgSaveImage.FilterPattern = "*.png";
  dlgSaveImage.DefaultExt = ".png";
  OnShow = [this] { pbStoria.Fit(); };
}

TfrmStoria::~TfrmStoria() {
  DestroyHandle();
}

void TfrmStoria::SetTrace(TTrace trace, int64_t currentStep) {
  const std::string caption = StoriaCaption(trace);
  lblCaption.SetCaption(caption);
  lblCaption.SetHint(caption);
  pbStoria.SetTrace(std::move(trace));
  pbStoria.SetCurrentStep(currentStep);
}

void TfrmStoria::btnSaveImageClick() {
  const std::optional<std::string> name = FDialogs.SaveFile(dlgSaveImage);
  if (!name) return;
  // A failure to write goes to the general error report, as for the program files.
  WriteStoriaPng(pbStoria.Trace(), *name);
}

}  // namespace nastro::ui
