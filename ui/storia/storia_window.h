// "Storia": the tape's history as a picture in a window of its own (picture/storia.h draws
// it): zoom with the wheel around the pointer, pan by dragging, a click on a row goes to that
// step as "Vai al passo" does, "Salva immagine" writes a PNG. The main window hands it the
// rows (core/trace.h) when it opens and on "Aggiorna", and the step it stands at.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/trace.h"
#include "picture/storia.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/dialogs.h"
#include "ui/toolkit/form.h"
#include "ui/toolkit/zoom_view.h"

namespace nastro::ui {

// The drawing surface: the rows scaled and moved; the current step's row marked by a line.
class TStoriaPicture : public TZoomView {
 public:
  explicit TStoriaPicture(TForm& form) : TZoomView(form) {}

  void SetTrace(TTrace trace);
  const TTrace& Trace() const { return FTrace; }
  // The row of the step the machine stands at is marked (the nearest kept row before it).
  void SetCurrentStep(int64_t step);

  // Each axis keeps within one and a few hundred pixels a cell, or the fitted size when that
  // is smaller.
  void ZoomAt(double factor, double x, double y) override;
  // Where the picture stands: what PaintStoria is given for the view's pixels.
  nastro::TStoriaView Placement() const;

  // A click on row `row` of the trace.
  std::function<void(int64_t step)> OnRowClick;

 private:
  bool HasPicture() const override { return FTrace.Rows() > 0; }
  void FitNow() override;
  void Paint(cairo_t* cr, const GdkRectangle& area) override;
  void Click(double x, double y) override;

  TTrace FTrace;
  int64_t FCurrentRow = -1;
  double FCellWidth = 1, FRowHeight = 1;
};

class TfrmStoria : public TForm {
 public:
  explicit TfrmStoria(TDialogs& dialogs);
  ~TfrmStoria() override;

  // New rows (the caption says how they were chosen), and the step the machine stands at.
  void SetTrace(TTrace trace, int64_t currentStep);

  TButton btnSaveImage, btnFit, btnRefresh;
  TLabel lblCaption, lblHelp;
  TStoriaPicture pbStoria;
  TFileDialogOptions dlgSaveImage;

  // "Aggiorna": the main window reads the history again and calls SetTrace.
  std::function<void()> OnRefresh;
  // A row clicked: the main window goes to that step.
  std::function<void(int64_t step)> OnGoToStep;

 private:
  void btnSaveImageClick();

  TDialogs& FDialogs;
};

}  // namespace nastro::ui
