// The diagram's graph built from rules, its layout and its pictures, without a display.
#include "diagram/graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "diagram/layout.h"
#include "diagram/worker.h"

namespace nastro::diagram {
namespace {

std::vector<std::string> States(const TDiagramGraph& g) {
  std::vector<std::string> out;
  for (const TDiagramNode& n : g.Nodes) out.push_back(n.State);
  return out;
}

// a loops, reaches b, b reaches c (no rule leaves c) and back to a; d only leads into a.
const std::vector<TRule> kRules = {
    {"a", "1", "a", "1", ">"},  // 0
    {"a", "0", "b", "1", "<"},  // 1
    {"a", "", "a", "", "-"},    // 2: same pair as rule 0
    {"b", "1", "c", "x", ""},   // 3: no movement given: stays
    {"d", "1", "a", "1", ">"},  // 4
    {"b", "", "a", "", ">"},    // 5
};

TEST(DiagramGraph, MergesRulesOfOnePairIntoOneEdge) {
  const TDiagramGraph g = BuildDiagramGraph(kRules, "a");
  EXPECT_EQ(States(g), (std::vector<std::string>{"a", "b", "c", "d"}));
  struct TEdge {
    int From, To;
    std::vector<std::string> Lines;
    std::vector<int> Rules;
  };
  const TEdge expected[] = {
      {0, 0, {"1 \u2192 1, >", "_ \u2192 _, -"}, {0, 2}},
      {0, 1, {"0 \u2192 1, <"}, {1}},
      {1, 2, {"1 \u2192 x, - \u26A0"}, {3}},  // no movement given: read as stay
      {3, 0, {"1 \u2192 1, >"}, {4}},
      {1, 0, {"_ \u2192 _, >"}, {5}},
  };
  ASSERT_EQ(g.Edges.size(), std::size(expected));
  for (size_t i = 0; i < g.Edges.size(); ++i) {
    EXPECT_EQ(g.Edges[i].From, expected[i].From) << i;
    EXPECT_EQ(g.Edges[i].To, expected[i].To) << i;
    EXPECT_EQ(g.Edges[i].Lines, expected[i].Lines) << i;
    EXPECT_EQ(g.Edges[i].Rules, expected[i].Rules) << i;
  }
  const TRuleSpot spots[] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {3, 0}, {4, 0}};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(g.SpotOfRule(j), spots[j]) << j;
  EXPECT_EQ(g.SpotOfRule(6), TRuleSpot{});
  EXPECT_EQ(g.SpotOfRule(-1), TRuleSpot{});
}

TEST(DiagramGraph, MarksInitialHaltingAndUnreachableStates) {
  struct TCase {
    std::string Initial;
    std::vector<std::string> States;
    std::vector<bool> Initial_, Halting, Reachable;
  };
  const TCase cases[] = {
      {"a", {"a", "b", "c", "d"}, {1, 0, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0}},
      // From d everything is reached; the initial state comes first.
      {"d", {"d", "a", "b", "c"}, {1, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}},
      // An initial state no rule mentions: it halts at once, nothing else is reached.
      {"z", {"z", "a", "b", "c", "d"}, {1, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 0, 0, 0, 0}},
      // Without an initial state nothing is marked unreachable.
      {"", {"a", "b", "c", "d"}, {0, 0, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 1}},
  };
  for (const TCase& c : cases) {
    const TDiagramGraph g = BuildDiagramGraph(kRules, c.Initial);
    ASSERT_EQ(States(g), c.States) << c.Initial;
    EXPECT_EQ(g.InitialNode, c.Initial.empty() ? -1 : 0);
    for (size_t i = 0; i < g.Nodes.size(); ++i) {
      EXPECT_EQ(g.Nodes[i].Initial, c.Initial_[i]) << c.Initial << " " << g.Nodes[i].State;
      EXPECT_EQ(g.Nodes[i].Halting, c.Halting[i]) << c.Initial << " " << g.Nodes[i].State;
      EXPECT_EQ(g.Nodes[i].Reachable, c.Reachable[i]) << c.Initial << " " << g.Nodes[i].State;
    }
  }
}

// The grid's warnings reach the diagram: a rule that never applies and a movement read as
// "stay" carry the sign on their own line (once each), a state never reached stays grey.
TEST(DiagramGraph, MarksTheLinesOfRulesTheGridWarnsAbout) {
  const TDiagramGraph g = BuildDiagramGraph({{"a", "1", "b", "1", ">"},
                                             {"a", "1", "a", "0", "R"},   // hidden by rule 0
                                             {"b", "0", "a", "0", "R"},   // read as stay
                                             {"z", "1", "a", "1", ">"}},  // z never reached
                                            "a");
  EXPECT_EQ(g.Edges[0].Lines, (std::vector<std::string>{"1 \u2192 1, >"}));
  EXPECT_EQ(g.Edges[1].Lines, (std::vector<std::string>{"1 \u2192 0, - \u26A0"}));
  EXPECT_EQ(g.Edges[2].Lines, (std::vector<std::string>{"0 \u2192 0, - \u26A0"}));
  EXPECT_EQ(g.Edges[3].Lines, (std::vector<std::string>{"1 \u2192 1, >"}));
  EXPECT_FALSE(g.Nodes[static_cast<size_t>(g.NodeOf("z"))].Reachable);
}

TEST(DiagramGraph, ShowsTheBlankAsUnderscoreAndLeavesOutRulesWithoutStates) {
  EXPECT_EQ(RuleLine({"q", "", "q", "", ">"}), "_ \u2192 _, >");
  EXPECT_EQ(RuleLine({"q", "a", "q", "", "<"}), "a \u2192 _, <");
  EXPECT_EQ(RuleLine({"q", "", "q", "b", "x"}), "_ \u2192 b, -");
  const TDiagramGraph g =
      BuildDiagramGraph({{"", "1", "a", "1", ">"}, {"a", "1", "", "1", ">"}}, "");
  EXPECT_TRUE(g.Nodes.empty() && g.Edges.empty());
  EXPECT_EQ(g.SpotOfRule(0), TRuleSpot{});
  EXPECT_EQ(g.SpotOfRule(1), TRuleSpot{});
}

TEST(DiagramLayout, PlacesEveryNodeEdgeAndLabelInsideTheDrawing) {
  const TDiagramGraph g = BuildDiagramGraph(kRules, "a");
  const TDiagramLayout l = LayoutDiagram(g);
  ASSERT_EQ(l.Nodes.size(), g.Nodes.size());
  ASSERT_EQ(l.Edges.size(), g.Edges.size());
  const auto inside = [&](TPointF p) {
    return p.X >= -1 && p.Y >= -1 && p.X <= l.Width + 1 && p.Y <= l.Height + 1;
  };
  for (const TNodeShape& n : l.Nodes) {
    EXPECT_TRUE(inside(n.Centre));
    EXPECT_GT(n.Width, 0);
  }
  for (size_t i = 0; i < l.Edges.size(); ++i) {
    const TEdgeShape& e = l.Edges[i];
    ASSERT_GE(e.Curve.size(), 4u) << i;
    EXPECT_EQ(e.Curve.size() % 3, 1u) << i;
    EXPECT_TRUE(e.HasArrow) << i;
    EXPECT_TRUE(inside(e.LabelCentre)) << i;
    EXPECT_GT(e.LabelWidth, 0) << i;
    // Two lines are twice as high as one.
    EXPECT_NEAR(e.LabelHeight / g.Edges[i].Lines.size(), l.Edges[1].LabelHeight, 1) << i;
  }
  // The start arrow ends on the initial state's circle.
  ASSERT_TRUE(l.HasStart);
  const TNodeShape& a = l.Nodes[0];
  const double dx = l.StartEdge.ArrowTip.X - a.Centre.X, dy = l.StartEdge.ArrowTip.Y - a.Centre.Y;
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), a.Width / 2, 2);
}

TEST(DiagramLayout, FormatByExtension) {
  struct TCase {
    const char* Name;
    std::optional<TDiagramFormat> Format;
  };
  const TCase cases[] = {{"a.svg", TDiagramFormat::Svg},
                         {"dir.x/a.PNG", TDiagramFormat::Png},
                         {"a.b.dot", TDiagramFormat::Dot},
                         {"a.jpg", std::nullopt},
                         {"svg", std::nullopt},
                         {".svg", std::nullopt},
                         {"dir.svg/a", std::nullopt}};
  for (const TCase& c : cases) EXPECT_EQ(DiagramFormatOf(c.Name), c.Format) << c.Name;
}

TEST(DiagramLayout, DotTextKeepsBackslashesAndQuotes) {
  const TDiagramGraph g = BuildDiagramGraph({{"q", "\\", "q", "\"", ">"}}, "q");
  const std::string dot = RenderDiagram(g, TDiagramFormat::Dot);
  EXPECT_TRUE(dot.starts_with("digraph")) << dot;
  // Graphviz reads "\\\\" back as one backslash; the quote is escaped in DOT.
  EXPECT_NE(dot.find(R"(label="\\ → \", >\l")"), std::string::npos) << dot;
}

TEST(DiagramWorker, HandsBackOnlyTheNewestRequest) {
  TLayoutWorker worker;
  const TDiagramGraph first = BuildDiagramGraph(kRules, "a");
  const TDiagramGraph second = BuildDiagramGraph({{"x", "1", "y", "1", ">"}}, "x");
  worker.Submit(first);
  const uint64_t newest = worker.Submit(second);
  worker.WaitIdle();
  EXPECT_FALSE(worker.Busy());
  std::optional<TLayoutResult> r = worker.Take();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->Request, newest);
  EXPECT_EQ(r->Graph, second);
  EXPECT_EQ(r->Layout.Nodes.size(), 2u);
  EXPECT_EQ(r->Error, "");
  EXPECT_FALSE(worker.Take().has_value());  // once

  worker.Submit(first);
  worker.Cancel();
  EXPECT_FALSE(worker.Busy());
  worker.WaitIdle();
  EXPECT_FALSE(worker.Take().has_value());
}

// Every edge keeps its label, inside the picture, whether the labels take part in the
// layout or (above kExteriorLabelEdges) are placed beside the laid-out edges.
TEST(DiagramLayout, EveryEdgeLabelIsPlacedInsideThePicture) {
  for (const int states : {4, 12, 60}) {
    // Ten rules per state, each to a different state: 10 × states edges.
    std::vector<TRule> rules;
    for (int i = 0; i < states; ++i)
      for (int k = 0; k < 10; ++k)
        rules.push_back({"q" + std::to_string(i), "s" + std::to_string(k),
                         "q" + std::to_string((i + 1 + 7 * k) % states), "s0", ">"});
    const TDiagramGraph g = BuildDiagramGraph(rules, "q0");
    const TDiagramLayout layout = LayoutDiagram(g);
    ASSERT_EQ(layout.Edges.size(), g.Edges.size());
    for (size_t e = 0; e < g.Edges.size(); ++e) {
      const TEdgeShape& s = layout.Edges[e];
      SCOPED_TRACE(std::to_string(g.Edges.size()) + " edges, edge " + std::to_string(e));
      EXPECT_GT(s.LabelWidth, 0);
      EXPECT_GT(s.LabelHeight, 0);
      EXPECT_GE(s.LabelCentre.X, 0);
      EXPECT_LE(s.LabelCentre.X, layout.Width);
      EXPECT_GE(s.LabelCentre.Y, 0);
      EXPECT_LE(s.LabelCentre.Y, layout.Height);
    }
  }
}

}  // namespace
}  // namespace nastro::diagram
