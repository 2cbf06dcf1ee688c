#include "diagram/dot.h"

#include <cctype>
#include <string_view>

#include "diagram/layout.h"

namespace nastro::diagram {

namespace {

// A DOT identifier: bare when DOT reads it bare, else quoted. Inside quotes DOT reads \" as a
// quote and keeps every other backslash: a name's backslashes are doubled, so none of them
// can take the closing quote with it.
std::string Id(std::string_view text) {
  bool bare = !text.empty() && !std::isdigit(static_cast<unsigned char>(text[0]));
  for (char c : text) bare = bare && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (bare && text != "node" && text != "edge" && text != "graph" && text != "digraph" &&
      text != "subgraph" && text != "strict")
    return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '\\';
    out += c;
    if (c == '\\') out += '\\';
  }
  return out + '"';
}

// A label: Graphviz reads "\l", "\N" ... in it, so a backslash of the program is written
// as two, which also keeps it from the closing quote.
std::string Label(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

size_t DrawnRules(const TDiagramGraph& graph) {
  size_t rules = 0;
  for (const TDiagramEdge& e : graph.Edges) rules += e.Lines.size();
  return rules;
}

std::optional<std::string> TooLargeToDraw(const TDiagramGraph& graph) {
  const size_t states = graph.Nodes.size(), rules = DrawnRules(graph);
  if (states <= kMaxDrawnStates && rules <= kMaxDrawnRules) return std::nullopt;
  return "Il diagramma non viene disegnato: il programma ha " + GroupedNumber(states) +
         (states == 1 ? " stato e " : " stati e ") + GroupedNumber(rules) +
         (rules == 1 ? " regola" : " regole") + ", oltre il limite di " +
         GroupedNumber(kMaxDrawnStates) + " stati e " + GroupedNumber(kMaxDrawnRules) +
         " regole. Il comando \u00ABnastro-run --diagram FILE.dot PROGRAMMA.mdt\u00BB ne "
         "scrive il grafo in formato DOT, da aprire con altri programmi.";
}

std::string DiagramDot(const TDiagramGraph& graph) {
  const bool exterior = graph.Edges.size() > kExteriorLabelEdges;
  const std::string font = Label(kDiagramFontFamily);
  const std::string size = std::to_string(static_cast<int>(kDiagramFontSize));
  std::string out = "digraph diagramma {\n\tgraph [bgcolor=white, rankdir=LR";
  if (exterior)
    out += ", nslimit=0, nslimit1=0";
  else if (IsLargeDiagram(graph))
    out += ", nslimit=0.01, nslimit1=0.01";
  if (IsLargeDiagram(graph)) out += ", mclimit=0.01, splines=line";
  // The width is declared for every node, as the point of the initial arrow sets its own: a
  // width first met on one node would leave the others with none.
  out += "];\n\tnode [shape=circle, width=0.75, fontname=" + font + ", fontsize=" + size +
         ", color=black, fontcolor=black];\n\tedge [fontname=" + font + ", fontsize=" + size +
         ", color=black, fontcolor=black];\n";
  const std::string grey =
      std::string(", color=\"") + kDiagramGrey + "\", fontcolor=\"" + kDiagramGrey + "\"";
  for (const TDiagramNode& n : graph.Nodes) {
    out += '\t' + Id(n.State) + " [label=" + Label(n.State);
    if (n.Halting) out += ", shape=doublecircle";
    if (!n.Reachable) out += grey;
    out += "];\n";
  }
  for (const TDiagramEdge& e : graph.Edges) {
    // One line each, left-aligned ("\l" ends a line).
    std::string lines;
    for (const std::string& line : e.Lines) lines += line + '\n';
    std::string label = Label(lines);
    for (size_t at = label.find('\n'); at != std::string::npos; at = label.find('\n', at))
      label.replace(at, 1, "\\l");
    out += '\t' + Id(graph.Nodes[static_cast<size_t>(e.From)].State) + " -> " +
           Id(graph.Nodes[static_cast<size_t>(e.To)].State) + " [" +
           (exterior ? "xlabel=" : "label=") + label;
    if (!graph.Nodes[static_cast<size_t>(e.From)].Reachable) out += grey;
    out += "];\n";
  }
  if (graph.InitialNode >= 0) {
    // The arrow into the initial state starts at a dot; its name is no state's name.
    std::string name = "inizio";
    while (graph.NodeOf(name) >= 0) name += '_';
    out += '\t' + Id(name) + " [shape=point, label=\"\", width=0.1];\n\t" + Id(name) + " -> " +
           Id(graph.Nodes[static_cast<size_t>(graph.InitialNode)].State) + ";\n";
  }
  return out + "}\n";
}

}  // namespace nastro::diagram
