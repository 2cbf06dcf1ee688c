// The diagram window: the program's states as circles and its rules as labelled arrows,
// laid out by Graphviz (diagram/) and drawn here with cairo; zoom with the wheel around
// the pointer, pan by dragging, "Salva immagine" for SVG or PNG.
//
// The main window drives it through two calls:
//   SetProgram(rules, initialState)  whenever the rule list may have changed;
//   ShowConfiguration(state, rule)   after every step, reset, load or "Indietro".
// Small diagrams are laid out at once on this thread; large ones, and every picture saved,
// in a child process (diagram/worker.h) polled by tmrLayout, so the window answers
// meanwhile and a close ends the work at once. Programs beyond the size drawn
// (diagram::TooLargeToDraw) are not laid out: the window says so.
#pragma once

#include <string>
#include <vector>

#include "core/machine.h"
#include "diagram/graph.h"
#include "diagram/layout.h"
#include "diagram/worker.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/dialogs.h"
#include "ui/toolkit/form.h"
#include "ui/toolkit/timer.h"
#include "ui/toolkit/zoom_view.h"

namespace nastro::ui {

// The grid's highlight colours: the current state's node and the next rule's line.
inline constexpr TColor clDiagramStateBack = 0x94FF94;
inline constexpr TColor clDiagramRuleText = 0x0000FF;
inline constexpr TColor clDiagramGrey = 0x808080;

// The drawing surface: a picture of one layout, scaled and moved.
class TDiagramView : public TZoomView {
 public:
  explicit TDiagramView(TForm& form) : TZoomView(form) {}

  void SetDiagram(diagram::TDiagramGraph graph, diagram::TDiagramLayout layout);
  // Shows only this text (while computing, or when there is nothing to draw).
  void SetMessage(std::string message);
  const std::string& Message() const { return FMessage; }
  bool HasDiagram() const { return FHasDiagram; }
  const diagram::TDiagramGraph& Graph() const { return FGraph; }
  const diagram::TDiagramLayout& Layout() const { return FLayout; }

  // Node and rule highlighted; -1 / no spot for none.
  void SetHighlight(int node, diagram::TRuleSpot spot);

  void ZoomAt(double factor, double x, double y) override;
  double Scale() const { return FScale; }
  // A point of the layout in the view's pixels.
  diagram::TPointF ToView(diagram::TPointF p) const {
    return {FOffsetX + p.X * FScale, FOffsetY + p.Y * FScale};
  }
  // The box of label line `line` of edge `edge` as drawn, in layout points: Graphviz's,
  // moved off its edge where the edge runs along it.
  void LineBox(int edge, int line, diagram::TPointF& topLeft, diagram::TPointF& bottomRight) const;

 private:
  bool HasPicture() const override { return FHasDiagram; }
  void FitNow() override;
  void Paint(cairo_t* cr, const GdkRectangle& area) override;

  diagram::TDiagramGraph FGraph;
  diagram::TDiagramLayout FLayout;
  std::vector<double> FLabelShift;  // per edge, in points: see LineBox
  bool FHasDiagram = false;
  std::string FMessage;
  int FNode = -1;
  diagram::TRuleSpot FSpot;
  double FScale = 1;
};

class TfrmDiagram : public TForm {
 public:
  // limits: of Graphviz's child processes (smaller in tests).
  explicit TfrmDiagram(TDialogs& dialogs, const diagram::TChildLimits& limits = {});
  ~TfrmDiagram() override;

  // The program changed: laid out again unless its diagram is the same. A newer program
  // replaces one still being laid out.
  void SetProgram(const std::vector<TRule>& rules, const std::string& initialState);
  // The current state and the index in the rule list of the rule that applies next
  // (-1: none); kept across new layouts.
  void ShowConfiguration(const std::string& state, int rule);
  // A layout is being computed in the worker's child process.
  bool Computing() const { return FComputing; }
  // A picture is being rendered for "Salva immagine".
  bool Saving() const { return FPictures.Busy(); }
  // Closing the window: the work in progress ends at once, and is done again when the
  // window is shown again.
  void CloseWindow();
  // For tests: the child process laying out, or -1.
  pid_t LayoutPid() const { return FWorker.ChildPid(); }

  TButton btnSaveImage, btnFit;
  TLabel lblHelp;
  TDiagramView pbDiagram;
  TTimer tmrLayout;  // collects the worker's result
  TFileDialogOptions dlgSaveImage;

  static constexpr const char* kComputingText = "Calcolo del diagramma\u2026";
  static constexpr const char* kNoRulesText = "Il programma non ha regole.";
  static constexpr const char* kHelpText =
      "Rotellina: ingrandisce e riduce. Trascinamento: sposta.";
  static constexpr const char* kSavingText = "Salvataggio dell\u2019immagine\u2026";

 private:
  void FormShow();
  void btnSaveImageClick();
  void btnFitClick();
  void tmrLayoutTimer();
  void ShowLaidOut(diagram::TDiagramGraph graph, diagram::TDiagramLayout layout);
  void ShowFailure(const std::string& reason);
  void ApplyHighlight();
  void StopLayout();
  void SavedPicture(const diagram::TPictureResult& result);

  TDialogs& FDialogs;
  diagram::TLayoutWorker FWorker;
  diagram::TPictureWorker FPictures;
  diagram::TDiagramGraph FGraph;  // the newest program's, laid out or being laid out
  bool FHaveGraph = false;
  bool FComputing = false;
  std::string FState;
  int FRule = -1;
};

}  // namespace nastro::ui
