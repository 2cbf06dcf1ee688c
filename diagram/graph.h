// The program as a state diagram, before any layout: one node per state, one edge per
// ordered pair of states joined by rules, one label line per rule. Plain C++; the
// layout (layout.h) and the window (ui/diagram) draw from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/machine.h"

namespace nastro::diagram {

struct TDiagramNode {
  std::string State;
  bool Initial = false;
  bool Halting = true;    // no rule leaves it: the machine stops here (double circle)
  bool Reachable = true;  // reached from the initial state by some path (else grey)
  bool operator==(const TDiagramNode&) const = default;
};

struct TDiagramEdge {
  int From = -1, To = -1;          // node indices
  std::vector<std::string> Lines;  // "letto → scritto, movimento", in rule order
  std::vector<int> Rules;          // the rule index of each line
  bool operator==(const TDiagramEdge&) const = default;
};

// Where rule j is drawn.
struct TRuleSpot {
  int Edge = -1, Line = -1;
  bool operator==(const TRuleSpot&) const = default;
};

struct TDiagramGraph {
  std::vector<TDiagramNode> Nodes;   // the initial state first, then by first mention
  std::vector<TDiagramEdge> Edges;   // by first rule
  int InitialNode = -1;              // -1 without an initial state
  std::vector<TRuleSpot> RuleSpots;  // one per rule; {-1, -1} for a rule left out

  // Index of the node of this state, or -1.
  int NodeOf(const std::string& state) const;
  TRuleSpot SpotOfRule(int rule) const;
  bool operator==(const TDiagramGraph&) const = default;
};

// The symbol as the diagram shows it: the blank as "_".
std::string ShownSymbol(const std::string& symbol);
// After the label line of a rule that never applies or whose movement is read as "stay".
inline constexpr const char* kWarningSign = " \u26A0";
// One label line: "1 → 0, >"; a movement other than ">" or "<" stays, shown "-".
std::string RuleLine(const TRule& rule);

// "20.000": a count with the Italian thousands separator, for messages.
std::string GroupedNumber(uint64_t n);

// A rule without a current or a next state (never read from the grid or a file) is left
// out. Without an initial state no node is marked initial and none unreachable.
TDiagramGraph BuildDiagramGraph(const std::vector<TRule>& rules, const std::string& initialState);

}  // namespace nastro::diagram
