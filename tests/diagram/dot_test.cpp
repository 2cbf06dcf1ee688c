// The DOT text (what the web page's Graphviz and other tools read) describes the diagram the
// window lays out: Graphviz reading it places every node where LayoutDiagram does.
#include "diagram/dot.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/layout.h"

namespace nastro::diagram {
namespace {

struct TCentre {
  double X, Y;
};

// The node centres of a DOT text laid out by Graphviz, measured as TDiagramLayout measures
// them (from the top left corner of the drawing), in the graph's node order.
std::vector<TCentre> LaidOutCentres(const std::string& dot, const TDiagramGraph& graph) {
  static GVC_t* gvc = gvContext();
  Agraph_t* g = agmemread(dot.c_str());
  EXPECT_NE(g, nullptr) << dot;
  if (g == nullptr) return {};
  EXPECT_EQ(gvLayout(gvc, g, "dot"), 0);
  const boxf bb = GD_bb(g);
  std::vector<TCentre> out;
  for (const TDiagramNode& n : graph.Nodes) {
    std::string name = n.State;
    // Inside quotes DOT keeps backslashes as written: the writer doubles them.
    for (size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\', at + 2))
      name.insert(at, 1, '\\');
    Agnode_t* node = agnode(g, const_cast<char*>(name.c_str()), 0);
    EXPECT_NE(node, nullptr) << n.State;
    if (node != nullptr) out.push_back({ND_coord(node).x - bb.LL.x, bb.UR.y - ND_coord(node).y});
  }
  gvFreeLayout(gvc, g);
  agclose(g);
  return out;
}

std::vector<TRule> Chain(int states, int rulesPerState) {
  std::vector<TRule> rules;
  for (int i = 0; i < states; ++i)
    for (int k = 0; k < rulesPerState; ++k)
      rules.push_back({"q" + std::to_string(i), "s" + std::to_string(k),
                       "q" + std::to_string((i + 1 + 7 * k) % states), "s0", ">"});
  return rules;
}

TEST(DiagramDot, GraphvizReadingItPlacesEveryNodeAsTheWindowsLayout) {
  const std::vector<std::vector<TRule>> programs = {
      // halting, unreachable, a blank, a loop on one state, odd names
      {{"a", "1", "a", "1", ">"},
       {"a", "", "b", "x", "<"},
       {"d", "1", "a", "1", ">"},
       {"b", "\\", "node", "\"", "-"},
       {"node", "1", "2x", "1", ">"}},
      Chain(12, 10),  // beyond the size laid out with Graphviz's defaults
      Chain(60, 10),  // beyond the size whose labels are laid out as nodes
  };
  for (const std::vector<TRule>& rules : programs) {
    const TDiagramGraph graph = BuildDiagramGraph(rules, rules.front().CurState);
    SCOPED_TRACE(std::to_string(graph.Edges.size()) + " edges");
    const TDiagramLayout layout = LayoutDiagram(graph);
    const std::vector<TCentre> centres = LaidOutCentres(DiagramDot(graph), graph);
    ASSERT_EQ(centres.size(), layout.Nodes.size());
    for (size_t i = 0; i < centres.size(); ++i) {
      EXPECT_NEAR(centres[i].X, layout.Nodes[i].Centre.X, 0.01) << graph.Nodes[i].State;
      EXPECT_NEAR(centres[i].Y, layout.Nodes[i].Centre.Y, 0.01) << graph.Nodes[i].State;
    }
  }
}

}  // namespace
}  // namespace nastro::diagram
