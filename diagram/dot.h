// The diagram as DOT text: the graph with the look the layout gives it (layout.h), for other
// tools (nastro-run --diagram FILE.dot) and for the web page, whose Graphviz reads this text.
// Plain C++: no Graphviz library needed to write it (nor for DrawnRules and TooLargeToDraw,
// declared in layout.h and defined beside it, so that the web page refuses the same sizes).
#pragma once

#include <string>

#include "diagram/graph.h"

namespace nastro::diagram {

// Nodes in the graph's order, then its edges, then the initial state's arrow, so that a
// layout of this text places everything as the window's layout does.
std::string DiagramDot(const TDiagramGraph& graph);

}  // namespace nastro::diagram
