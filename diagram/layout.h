// The diagram laid out by Graphviz (the "dot" method through libgvc/cgraph), as plain
// numbers for drawing with cairo, and Graphviz's own pictures of it (SVG, PNG, DOT).
//
// Graphviz keeps global state, so every call here takes one process-wide lock: the
// functions may be called from any thread, one layout runs at a time.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

TDiagramLayout LayoutDiagram(const TDiagramGraph& graph);

enum class TDiagramFormat { Svg, Png, Dot };
// By the file name's extension (".svg", ".png", ".dot", any case); nothing for others.
std::optional<TDiagramFormat> DiagramFormatOf(std::string_view fileName);

// The picture's bytes. SVG: every node's <title> is its state, every edge's "A->B".
// DOT: the graph as given to the layout, without positions.
std::string RenderDiagram(const TDiagramGraph& graph, TDiagramFormat format);

// Renders and writes as WriteFileBytes does (atomically; links followed; only a regular
// file replaced, keeping its mode). Throws TNastroError when the file cannot be written,
// TDiagramError when Graphviz fails.
void WriteDiagramFile(const TDiagramGraph& graph, TDiagramFormat format, const std::string& path);

}  // namespace nastro::diagram
