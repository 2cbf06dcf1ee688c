/*
 * Turns a rule program into a state diagram and shows it. TDiagramView paints a laid-out graph
 * with cairo and Pango, mapped to the view by FScale, FOffsetX and FOffsetY, or paints a centred
 * message when there is no diagram. TfrmDiagram builds the graph in SetProgram. It lays out a
 * small graph at once and hands a large one to FWorker, while saving an image goes to FPictures.
 * The 20 ms tmrLayout polls both and is turned off once neither is busy. The highlighted state and
 * rule (FState, FRule) are kept on the form and applied again each time a layout arrives, because
 * they are resolved against the graph the view shows.
 */
#include "ui/diagram/diagram_window.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "files/errors.h"
#include "files/textfile.h"
#include "ui/toolkit/application.h"

namespace nastro::ui {

using diagram::TDiagramLayout;
using diagram::TEdgeShape;
using diagram::TPointF;

namespace {

constexpr double kMargin = 12;        // pixels around a fitted picture
constexpr double kMaxFitScale = 1.5;  // a small diagram is not blown up beyond this
// Bounds on any zoom. Fitting the picture to the view stops lower, at kMaxFitScale.
constexpr double kMinScale = 0.02, kMaxScale = 20;
constexpr const char* kNoMemoryText = "Memoria insufficiente per il diagramma.";
constexpr double kLabelGap = 3;  // points at least between a label's box and its own edge

void SetColor(cairo_t* cr, TColor c) {
  // TColor is 0xRRGGBB, one byte per channel. For example, 0x008000 gives red 0, green about 0.5
  // and blue 0.
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                       (c & 0xFF) / 255.0);
}

// Text of the layout's font, measured and drawn in the layout's points.
class TText {
 public:
  // Holds one Pango layout for this cairo context and reuses it for every text. The size is
  // absolute, so the text scales with the cairo matrix like the rest of the picture.
  TText(cairo_t* cr, const TDiagramLayout& layout) : FLayout(pango_cairo_create_layout(cr)) {
    PangoFontDescription* desc = pango_font_description_from_string(layout.FontFamily.c_str());
    pango_font_description_set_absolute_size(desc, layout.FontSize * PANGO_SCALE);
    pango_layout_set_font_description(FLayout, desc);
    pango_font_description_free(desc);
  }
  ~TText() { g_object_unref(FLayout); }
  void Size(const std::string& text, double& w, double& h) {
    pango_layout_set_text(FLayout, text.data(), static_cast<int>(text.size()));
    PangoRectangle ink, logical;
    // Uses the logical extents rather than the ink: the box includes the font's line spacing, so
    // texts of one font share a height whatever their glyphs.
    pango_layout_get_extents(FLayout, &ink, &logical);
    w = logical.width / double(PANGO_SCALE);
    h = logical.height / double(PANGO_SCALE);
  }
  void Show(cairo_t* cr, const std::string& text, double x, double y) {
    pango_layout_set_text(FLayout, text.data(), static_cast<int>(text.size()));
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, FLayout);
  }

 private:
  PangoLayout* FLayout;
};

void StrokeEdge(cairo_t* cr, const TEdgeShape& e) {
  if (e.Curve.empty()) return;
  cairo_move_to(cr, e.Curve[0].X, e.Curve[0].Y);
  // Curve is a start point followed by groups of three points: two control points and an end
  // point. For example, 7 points give two Bézier segments (i = 1 and i = 4), and an incomplete
  // last group is skipped.
  for (size_t i = 1; i + 2 < e.Curve.size(); i += 3)
    cairo_curve_to(cr, e.Curve[i].X, e.Curve[i].Y, e.Curve[i + 1].X, e.Curve[i + 1].Y,
                   e.Curve[i + 2].X, e.Curve[i + 2].Y);
  cairo_stroke(cr);
  if (!e.HasArrow) return;
  // The arrowhead is a triangle from the curve's last point to ArrowTip, with a base 0.7 times its
  // length.
  const TPointF base = e.Curve.back(), tip = e.ArrowTip;
  const double dx = tip.X - base.X, dy = tip.Y - base.Y, len = std::hypot(dx, dy);
  // A zero-length arrow has no direction, and dividing by len would fail.
  if (len <= 0) return;
  // (px, py) is the normal to the arrow, scaled to half the base. For example, an arrow 10 long
  // pointing right gives px = 0 and py = 3.5, so the base runs from y - 3.5 to y + 3.5.
  const double hw = len * 0.35, px = -dy / len * hw, py = dx / len * hw;
  cairo_move_to(cr, tip.X, tip.Y);
  cairo_line_to(cr, base.X + px, base.Y + py);
  cairo_line_to(cr, base.X - px, base.Y - py);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// How far to move an edge's label up (negative) or down so that its box keeps kLabelGap
// from the edge where the edge passes under or over it. Graphviz puts the label beside the
// edge, often with the edge along the box's bottom, where the blank "_" is drawn: the two
// would merge into one line.
double LabelShift(const TEdgeShape& e) {
  // Without a label box, or without at least one whole segment (four points), there is nothing to
  // keep clear.
  if (e.LabelHeight <= 0 || e.Curve.size() < 4) return 0;
  const double left = e.LabelCentre.X - e.LabelWidth / 2, right = left + e.LabelWidth;
  const double top = e.LabelCentre.Y - e.LabelHeight / 2, bottom = top + e.LabelHeight;
  double low = INFINITY, high = -INFINITY;  // the edge's extent in y below the label
  // Samples each cubic segment at 17 points (t = 0, 1/16, … 1) and keeps the y range of those that
  // fall within the label's x span.
  for (size_t i = 0; i + 3 < e.Curve.size(); i += 3)
    for (int k = 0; k <= 16; ++k) {
      const double t = k / 16.0, u = 1 - t;
      const TPointF &a = e.Curve[i], &b = e.Curve[i + 1], &c = e.Curve[i + 2], &d = e.Curve[i + 3];
      const double x =
          u * u * u * a.X + 3 * u * u * t * b.X + 3 * u * t * t * c.X + t * t * t * d.X;
      const double y =
          u * u * u * a.Y + 3 * u * u * t * b.Y + 3 * u * t * t * c.Y + t * t * t * d.Y;
      if (x < left || x > right) continue;
      low = std::min(low, y);
      high = std::max(high, y);
    }
  if (low > high) return 0;  // the edge passes beside the label
  // A label whose centre is above the edge's middle moves up until its bottom is kLabelGap above
  // the edge; otherwise it moves down until its top is kLabelGap below it. A label already clear
  // is not moved. For example, with the label from 90 to 100 and the edge from 98 to 102, the
  // shift is 98 - 3 - 100 = -5.
  if (e.LabelCentre.Y <= (low + high) / 2) return std::min(0.0, low - kLabelGap - bottom);
  return std::max(0.0, high + kLabelGap - top);
}

}  // namespace

// ---- TDiagramView

void TDiagramView::SetDiagram(diagram::TDiagramGraph graph, TDiagramLayout layout) {
  // A view zoomed or moved by hand is kept while the states stay the same; a state added or
  // removed changes the whole picture, which is fitted again so that no node is cut off.
  const auto state = [](const diagram::TDiagramNode& n) { return n.State; };
  // Compares only the nodes' states, in order, by projecting each node to State.
  if (!FHasDiagram || !std::ranges::equal(FGraph.Nodes, graph.Nodes, {}, state, state))
    FUserView = false;
  FGraph = std::move(graph);
  FLayout = std::move(layout);
  FLabelShift.clear();
  // One shift per edge, computed once here. LineBox indexes FLabelShift the same way as
  // FLayout.Edges.
  for (const TEdgeShape& e : FLayout.Edges) FLabelShift.push_back(LabelShift(e));
  FHasDiagram = true;
  FMessage.clear();
  if (!FUserView) FitNow();
  Redraw();
}

void TDiagramView::SetMessage(std::string message) {
  // With FHasDiagram false, Paint shows the message, and the next SetDiagram fits its picture anew
  // whatever the user had zoomed.
  FHasDiagram = false;
  FMessage = std::move(message);
  Redraw();
}

void TDiagramView::SetHighlight(int node, diagram::TRuleSpot spot) {
  // Redraws only on a change. A node of -1 matches no circle, so no state is highlighted.
  if (node == FNode && spot == FSpot) return;
  FNode = node;
  FSpot = spot;
  Redraw();
}

void TDiagramView::FitNow() {
  if (!FHasDiagram || Width() <= 0 || Height() <= 0) return;
  // At least 1 in each direction, so an empty layout does not divide by zero.
  const double w = std::max(FLayout.Width, 1.0), h = std::max(FLayout.Height, 1.0);
  // For example, an 800 by 552 view and a 400 by 200 layout give min(776/400, 528/200) = 1.94,
  // clamped to 1.5. That centres the picture at offsets (100, 126).
  FScale = std::clamp(std::min((Width() - 2 * kMargin) / w, (Height() - 2 * kMargin) / h),
                      kMinScale, kMaxFitScale);
  FOffsetX = (Width() - w * FScale) / 2;
  FOffsetY = (Height() - h * FScale) / 2;
}

void TDiagramView::ZoomAt(double factor, double x, double y) {
  const double scale = std::clamp(FScale * factor, kMinScale, kMaxScale);
  // The layout point under (x, y) stays under it.
  const double lx = (x - FOffsetX) / FScale, ly = (y - FOffsetY) / FScale;
  FScale = scale;
  FOffsetX = x - lx * scale;
  FOffsetY = y - ly * scale;
  Zoomed();
}

void TDiagramView::LineBox(int edge, int line, TPointF& topLeft, TPointF& bottomRight) const {
  const TEdgeShape& e = FLayout.Edges[static_cast<size_t>(edge)];
  // At least one band, so an edge without lines does not divide by zero.
  const size_t lines = std::max<size_t>(FGraph.Edges[static_cast<size_t>(edge)].Lines.size(), 1);
  const double lineHeight = e.LabelHeight / static_cast<double>(lines);
  topLeft = {e.LabelCentre.X - e.LabelWidth / 2, e.LabelCentre.Y - e.LabelHeight / 2 +
                                                     line * lineHeight +
                                                     FLabelShift[static_cast<size_t>(edge)]};
  bottomRight = {topLeft.X + e.LabelWidth, topLeft.Y + lineHeight};
}

void TDiagramView::Paint(cairo_t* cr, const GdkRectangle&) {
  // A white background under both the message and the diagram.
  SetColor(cr, 0xFFFFFF);
  cairo_paint(cr);
  if (!FHasDiagram) {
    if (FMessage.empty()) return;
    PangoLayout* text = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string("Sans");
    pango_font_description_set_absolute_size(desc, 16 * PANGO_SCALE);
    pango_layout_set_font_description(text, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(text, FMessage.data(), static_cast<int>(FMessage.size()));
    // A long explanation wraps within the view, each line centred.
    const int width = std::max(Width() - 4 * static_cast<int>(kMargin), 50);
    pango_layout_set_width(text, width * PANGO_SCALE);
    pango_layout_set_wrap(text, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(text, PANGO_ALIGN_CENTER);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(text, &w, &h);
    SetColor(cr, 0x000000);
    // Starts the block at (Width - width) / 2, so the wrapped lines centre in the view.
    // Vertically, the measured height is used.
    cairo_move_to(cr, (Width() - width) / 2, (Height() - h) / 2);
    pango_cairo_show_layout(cr, text);
    g_object_unref(text);
    return;
  }
  // From here on, coordinates are layout points, drawn at offset + point * scale: the same mapping
  // that FitNow and ZoomAt set.
  cairo_translate(cr, FOffsetX, FOffsetY);
  cairo_scale(cr, FScale, FScale);
  cairo_set_line_width(cr, 1);
  TText text(cr, FLayout);

  // Edges are painted first, then the start arrow, then the nodes, so each node's white fill
  // covers the edge ends beneath it.
  for (size_t i = 0; i < FLayout.Edges.size(); ++i) {
    const diagram::TDiagramEdge& edge = FGraph.Edges[i];
    const TEdgeShape& shape = FLayout.Edges[i];
    // An edge leaving an unreachable state is grey. The edge and line of the current rule spot
    // take clDiagramRuleText instead.
    const TColor ink =
        FGraph.Nodes[static_cast<size_t>(edge.From)].Reachable ? 0x000000 : clDiagramGrey;
    SetColor(cr, FSpot.Edge == static_cast<int>(i) ? clDiagramRuleText : ink);
    StrokeEdge(cr, shape);
    for (size_t k = 0; k < edge.Lines.size(); ++k) {
      TPointF topLeft, bottomRight;
      LineBox(static_cast<int>(i), static_cast<int>(k), topLeft, bottomRight);
      double w = 0, h = 0;
      text.Size(edge.Lines[k], w, h);
      const bool current = FSpot.Edge == static_cast<int>(i) && FSpot.Line == static_cast<int>(k);
      SetColor(cr, current ? clDiagramRuleText : ink);
      // Graphviz's line box is lower than the font's: the text ends at the box's bottom,
      // which LineBox keeps off the edge.
      text.Show(cr, edge.Lines[k], topLeft.X, bottomRight.Y - h);
    }
  }
  if (FLayout.HasStart) {
    SetColor(cr, 0x000000);
    StrokeEdge(cr, FLayout.StartEdge);
    // A filled dot marks where the start arrow begins.
    cairo_arc(cr, FLayout.StartPoint.X, FLayout.StartPoint.Y, 3.6, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  for (size_t i = 0; i < FLayout.Nodes.size(); ++i) {
    const diagram::TDiagramNode& node = FGraph.Nodes[i];
    const diagram::TNodeShape& shape = FLayout.Nodes[i];
    const TColor ink = node.Reachable ? 0x000000 : clDiagramGrey;
    const double r = shape.Width / 2;
    cairo_new_path(cr);
    cairo_arc(cr, shape.Centre.X, shape.Centre.Y, r, 0, 2 * M_PI);
    // The highlighted state gets clDiagramStateBack as its fill; the others are white.
    SetColor(cr, FNode == static_cast<int>(i) ? clDiagramStateBack : 0xFFFFFF);
    cairo_fill_preserve(cr);
    SetColor(cr, ink);
    cairo_stroke(cr);
    if (node.Halting) {
      // A halting state gets a second circle, DoubleCircleGap inside the first.
      cairo_arc(cr, shape.Centre.X, shape.Centre.Y, r - FLayout.DoubleCircleGap, 0, 2 * M_PI);
      cairo_stroke(cr);
    }
    double w = 0, h = 0;
    text.Size(node.State, w, h);
    // The state's name is centred in its circle by its logical size.
    text.Show(cr, node.State, shape.Centre.X - w / 2, shape.Centre.Y - h / 2);
  }
}

// ---- TfrmDiagram

TfrmDiagram::TfrmDiagram(TDialogs& dialogs, const diagram::TChildLimits& limits)
    : TForm(800, 600, 16),
      btnSaveImage(*this),
      btnFit(*this),
      lblHelp(*this),
      pbDiagram(*this),
      FDialogs(dialogs),
      FWorker(limits),
      FPictures(limits) {
  SetCaption("Diagramma degli stati");
  SetMinSize(400, 300);
  btnSaveImage.SetBounds(8, 8, 150, 32);
  btnSaveImage.SetCaption("Salva immagine");
  btnSaveImage.SetHint("Salva il diagramma come immagine SVG o PNG");
  btnSaveImage.OnClick = [this] { btnSaveImageClick(); };
  btnFit.SetBounds(166, 8, 120, 32);
  btnFit.SetCaption("Adatta");
  btnFit.SetHint("Adatta il diagramma alla finestra");
  btnFit.OnClick = [this] { btnFitClick(); };
  lblHelp.SetBounds(300, 15, 300, 20);
  lblHelp.SetFontHeight(13);
  lblHelp.SetCaption(kHelpText);
  pbDiagram.SetBounds(0, 48, 800, 552);
  pbDiagram.SetAnchors(akLeft | akTop | akRight | akBottom);
  // Until SetProgram provides rules, the view says there are none.
  pbDiagram.SetMessage(kNoRulesText);
  // Polls both the layout worker and the picture renderer every 20 ms.
  tmrLayout.SetInterval(20);
  tmrLayout.OnTimer = [this] { tmrLayoutTimer(); };
  dlgSaveImage.FilterName = "Immagine SVG";
  dlgSaveImage.FilterPattern = "*.svg";
  dlgSaveImage.DefaultExt = ".svg";
  OnShow = [this] { FormShow(); };
  OnClose = [this] { CloseWindow(); };
}

TfrmDiagram::~TfrmDiagram() {
  // Turned off first, so that no tick reaches the workers or the widgets during teardown.
  tmrLayout.SetEnabled(false);
  DestroyHandle();
  // The workers' children are killed with them, whatever Graphviz is doing.
}

void TfrmDiagram::StopLayout() {
  FWorker.Cancel();
  FComputing = false;
  // Cancels only the layout. The timer stays on while a picture is still being rendered, since the
  // same tick collects it.
  if (!FPictures.Busy()) tmrLayout.SetEnabled(false);
}

void TfrmDiagram::CloseWindow() {
  if (FComputing) FHaveGraph = false;  // laid out again when shown again
  StopLayout();
  // Closing also cancels a picture being rendered.
  FPictures.Cancel();
  tmrLayout.SetEnabled(false);
  if (Destroying()) return;  // its window is gone already
  lblHelp.SetCaption(kHelpText);
  Hide();
}

void TfrmDiagram::FormShow() {
  // Opening the window shows the whole diagram.
  pbDiagram.Fit();
}

void TfrmDiagram::SetProgram(const std::vector<TRule>& rules, const std::string& initialState) {
  diagram::TDiagramGraph graph = diagram::BuildDiagramGraph(rules, initialState);
  // The same graph as the one shown or being laid out: nothing is redone, and the user's zoom
  // stays.
  if (FHaveGraph && graph == FGraph) return;
  // A copy, since graph itself moves on into the layout below.
  FGraph = graph;
  FHaveGraph = true;
  // A layout in progress is of an older program: it ends here.
  StopLayout();
  if (graph.Nodes.empty()) {
    pbDiagram.SetMessage(kNoRulesText);
    return;
  }
  // A graph over the drawing limits gets TooLargeToDraw's explanation instead of a picture.
  if (const std::optional<std::string> tooLarge = diagram::TooLargeToDraw(graph)) {
    pbDiagram.SetMessage(*tooLarge);
    return;
  }
  if (!diagram::IsLargeDiagram(graph)) {
    // A few milliseconds and little memory: at once, without a passing message.
    try {
      diagram::TDiagramLayout layout = diagram::LayoutDiagram(graph);
      ShowLaidOut(std::move(graph), std::move(layout));
    } catch (const std::bad_alloc&) {
      ShowFailure(std::string(kNoMemoryText));
    } catch (const std::exception& e) {
      ShowFailure(e.what());
    }
    return;
  }
  try {
    FWorker.Submit(std::move(graph));
  } catch (const std::bad_alloc&) {
    ShowFailure(std::string(kNoMemoryText));
    return;
  } catch (const std::exception& e) {
    ShowFailure(e.what());
    return;
  }
  // Set only after Submit has succeeded. The tick that collects the result turns it off.
  FComputing = true;
  pbDiagram.SetMessage(kComputingText);
  tmrLayout.SetEnabled(true);
}

void TfrmDiagram::tmrLayoutTimer() {
  // Each tick checks both jobs, whichever of them finishes first.
  if (std::optional<diagram::TPictureResult> picture = FPictures.Take()) SavedPicture(*picture);
  if (std::optional<diagram::TLayoutResult> result = FWorker.Take()) {
    FComputing = false;
    if (!result->Error.empty())
      ShowFailure(result->Error);
    else
      ShowLaidOut(std::move(result->Graph), std::move(result->Layout));
  }
  // Polling ends only when neither job is busy.
  if (!FWorker.Busy() && !FPictures.Busy()) tmrLayout.SetEnabled(false);
}

void TfrmDiagram::ShowLaidOut(diagram::TDiagramGraph graph, diagram::TDiagramLayout layout) {
  pbDiagram.SetDiagram(std::move(graph), std::move(layout));
  // Applied after the new graph is in the view, so the state and rule are looked up in it.
  ApplyHighlight();
}

void TfrmDiagram::ShowFailure(const std::string& reason) {
  pbDiagram.SetMessage("Impossibile disegnare il diagramma: " + reason);
}

void TfrmDiagram::ShowConfiguration(const std::string& state, int rule) {
  FState = state;
  FRule = rule;
  ApplyHighlight();
}

void TfrmDiagram::ApplyHighlight() {
  if (!pbDiagram.HasDiagram()) return;
  const diagram::TDiagramGraph& g = pbDiagram.Graph();
  // An empty FState highlights no state (-1). SpotOfRule resolves FRule in the graph the view
  // shows.
  pbDiagram.SetHighlight(FState.empty() ? -1 : g.NodeOf(FState), g.SpotOfRule(FRule));
}

void TfrmDiagram::btnFitClick() {
  pbDiagram.Fit();
}

void TfrmDiagram::btnSaveImageClick() {
  const std::optional<std::string> name = FDialogs.SaveFile(dlgSaveImage);
  if (!name) return;
  const std::optional<diagram::TDiagramFormat> format = diagram::DiagramFormatOf(*name);
  // Only SVG and PNG are written, so a .dot name or an unknown extension is refused.
  if (!format || *format == diagram::TDiagramFormat::Dot) {
    FDialogs.MessageBox("Il nome del file deve finire con .svg o .png.", "Errore",
                        MB_OK | MB_ICONERROR);
    return;
  }
  if (FPictures.Busy()) {
    // A second save while one is still rendering is refused.
    FDialogs.MessageBox("Un\u2019immagine è già in salvataggio: attendi che finisca.", "Errore",
                        MB_OK | MB_ICONERROR);
    return;
  }
  // FGraph is the last program given, held to the same limits as drawing on screen.
  if (const std::optional<std::string> tooLarge = diagram::TooLargeToDraw(FGraph)) {
    FDialogs.MessageBox(*tooLarge, "Errore", MB_OK | MB_ICONERROR);
    return;
  }
  // Rendered in a child process: the window answers meanwhile; tmrLayout writes the file.
  try {
    FPictures.Start(FGraph, *format, *name);
  } catch (const std::bad_alloc&) {
    FDialogs.MessageBox(std::string(kNoMemoryText), std::string(kErrorCaption),
                        MB_OK | MB_ICONERROR);
    return;
  }
  // The help label shows the saving text until SavedPicture restores it.
  lblHelp.SetCaption(kSavingText);
  tmrLayout.SetEnabled(true);
}

void TfrmDiagram::SavedPicture(const diagram::TPictureResult& result) {
  lblHelp.SetCaption(kHelpText);
  std::string message;
  if (!result.Error.empty())
    message = "Impossibile salvare l\u2019immagine \"" + result.Path + "\": " + result.Error;
  else
    try {
      WriteFileBytes(result.Path, result.Bytes);
      // A successful save says nothing; only failures open a message box.
      return;
    } catch (const std::bad_alloc&) {
      message = std::string(kNoMemoryText);
    } catch (const std::exception& e) {
      message = e.what();  // names the file
    }
  FDialogs.MessageBox(message, std::string(kErrorCaption), MB_OK | MB_ICONERROR);
}

}  // namespace nastro::ui
