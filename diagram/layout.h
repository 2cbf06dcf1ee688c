// The diagram laid out by Graphviz (the "dot" method through libgvc/cgraph), as plain
// numbers for drawing with cairo, and Graphviz's own pictures of it (SVG, PNG, DOT).
//
// Graphviz keeps global state, so every call here takes one process-wide lock: the
// functions may be called from any thread, one layout runs at a time. Graphviz cannot be
// stopped midway and ends the process when memory runs out, so every layout beyond a few
// milliseconds runs in a child process (diagram/child.h, diagram/worker.h).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/child.h"
#include "diagram/graph.h"

namespace nastro::diagram {

// Coordinates in points, x to the right and y downward from the top left corner of the
// drawing; 1 point is 1 pixel at zoom 1.
struct TPointF {
  double X = 0, Y = 0;
};

struct TNodeShape {
  TPointF Centre;
  double Width = 0, Height = 0;  // of the outer circle
};

struct TEdgeShape {
  // Cubic Bézier pieces: the first point, then three points per piece.
  std::vector<TPointF> Curve;
  bool HasArrow = false;
  TPointF ArrowTip;  // the arrow runs from Curve.back() to here
  TPointF LabelCentre;
  double LabelWidth = 0, LabelHeight = 0;  // 0 without a label
};

struct TDiagramLayout {
  double Width = 0, Height = 0;
  double FontSize = 0;  // points, nodes and labels alike
  std::string FontFamily;
  double DoubleCircleGap = 0;     // between the two circles of a halting state
  std::vector<TNodeShape> Nodes;  // as TDiagramGraph::Nodes
  std::vector<TEdgeShape> Edges;  // as TDiagramGraph::Edges
  bool HasStart = false;          // the arrow into the initial state
  TPointF StartPoint;
  TEdgeShape StartEdge;
};

// Graphviz failed (its plugins missing, a layout it refused); what() is Italian.
class TDiagramError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Above this many edges Graphviz is told to search less and to draw edges straight: its
// layout time grows steeply with the number of edges (seconds for a few hundred with its
// defaults). Diagrams up to this size are laid out within a few tens of milliseconds.
inline constexpr size_t kLargeDiagramEdges = 60;
inline bool IsLargeDiagram(const TDiagramGraph& graph) {
  return graph.Edges.size() > kLargeDiagramEdges;
}
// Beyond this many edges the labels are placed beside the laid-out edges (Graphviz's
// exterior labels) instead of taking part in the layout as nodes of their own: that halves
// the graph dot orders and places, and a picture this dense is read by zooming anyway.
inline constexpr size_t kExteriorLabelEdges = 500;

// The size drawn. Beyond it Graphviz's layout takes from seconds to minutes and gigabytes
// (its time grows steeply with states and crossing edges), so the window and the command
// line say so instead; the DOT text is written for any size. Within it the slowest
// programs measured (1,000 rules between random states) lay out in about 2 s.
inline constexpr size_t kMaxDrawnStates = 500;
inline constexpr size_t kMaxDrawnRules = 1000;
// The rules drawn: one label line each.
size_t DrawnRules(const TDiagramGraph& graph);
// The Italian explanation when the graph is beyond the size drawn; nothing otherwise.
std::optional<std::string> TooLargeToDraw(const TDiagramGraph& graph);

// PNG pictures: scaled down to at most this many pixels a side and in all (a cairo surface
// of 4 bytes a pixel), and refused (in favour of SVG) when that would leave fewer than
// kMinPngPixelsPerPoint pixels per point: 14-point text would be unreadable.
inline constexpr double kMaxPngSide = 8000;
inline constexpr double kMaxPngPixels = 32e6;
inline constexpr double kMinPngPixelsPerPoint = 0.3;

TDiagramLayout LayoutDiagram(const TDiagramGraph& graph);

// A layout as bytes and back, for the answer of a child process. DecodeLayout throws
// TDiagramError for bytes that are not a whole layout.
std::string EncodeLayout(const TDiagramLayout& layout);
TDiagramLayout DecodeLayout(std::string_view bytes);

enum class TDiagramFormat { Svg, Png, Dot };
// By the file name's extension (".svg", ".png", ".dot", any case); nothing for others.
std::optional<TDiagramFormat> DiagramFormatOf(std::string_view fileName);

// The picture's bytes, in this process. SVG: every node's <title> is its state, every
// edge's "A->B". PNG: scaled down within kMaxPngSide and kMaxPngPixels (TDiagramError when
// it would be unreadable). DOT: the graph as given to the layout, without positions.
std::string RenderDiagram(const TDiagramGraph& graph, TDiagramFormat format);
// The same in a child process under `limits`, waiting for it; TDiagramError with an
// Italian message when Graphviz fails, runs out of memory or time.
std::string RenderDiagramInChild(const TDiagramGraph& graph, TDiagramFormat format,
                                 const TChildLimits& limits = {});

// Renders in a child process and writes as WriteFileBytes does (atomically; links followed;
// only a regular file replaced, keeping its mode). Throws TNastroError when the file cannot
// be written, TDiagramError when Graphviz fails.
void WriteDiagramFile(const TDiagramGraph& graph, TDiagramFormat format, const std::string& path);

}  // namespace nastro::diagram
