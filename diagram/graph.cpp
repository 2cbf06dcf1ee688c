/*
 * Builds the state diagram from the rule list in one pass: a state becomes a node when the initial
 * state or a rule first names it, each ordered pair of states becomes one edge that gathers one
 * label line per rule, and RuleSpots records which edge and line each rule landed on. The warnings
 * pass then uses RuleSpots to append the warning sign to the right line. A depth-first walk from
 * the initial node sets Reachable last, once every edge exists. The remaining helpers format label
 * lines and numbers for messages.
 */
#include "diagram/graph.h"

#include <map>
#include <unordered_map>
#include <utility>

#include "core/warnings.h"

namespace nastro::diagram {

// Linear scan; the first node with this state wins, and state names are unique in Nodes.
int TDiagramGraph::NodeOf(const std::string& state) const {
  for (size_t i = 0; i < Nodes.size(); ++i)
    if (Nodes[i].State == state) return static_cast<int>(i);
  return -1;
}

TRuleSpot TDiagramGraph::SpotOfRule(int rule) const {
  if (rule < 0 || rule >= static_cast<int>(RuleSpots.size())) return {};
  return RuleSpots[static_cast<size_t>(rule)];
}

std::string ShownSymbol(const std::string& symbol) {
  return symbol.empty() ? "_" : symbol;
}

std::string RuleLine(const TRule& rule) {
  // Any movement other than ">" or "<", the empty one included, is shown as "-".
  const char* move = rule.Move == ">" ? ">" : rule.Move == "<" ? "<" : "-";
  return ShownSymbol(rule.ReadSym) + " \u2192 " + ShownSymbol(rule.WriteSym) + ", " + move;
}

std::string GroupedNumber(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A dot goes before each digit that starts a group of three counted from the right: for
    // 1234567, size 7, i=1 gives 6%3==0 and i=4 gives 3%3==0, so "1.234.567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

TDiagramGraph BuildDiagramGraph(const std::vector<TRule>& rules, const std::string& initialState) {
  TDiagramGraph g;
  std::unordered_map<std::string, int> nodeIndex;
  auto node = [&](const std::string& state) {
    const auto [it, added] = nodeIndex.emplace(state, static_cast<int>(g.Nodes.size()));
    // A new node starts halting and reachable; Halting is cleared below when a rule leaves it,
    // Reachable by the walk.
    if (added) g.Nodes.push_back({state, false, true, true});
    return it->second;
  };
  if (!initialState.empty()) {
    g.InitialNode = node(initialState);
    // Index 0, because the initial state is the first name added to the empty map.
    g.Nodes[0].Initial = true;
  }
  std::map<std::pair<int, int>, int> edgeIndex;
  g.RuleSpots.resize(rules.size());
  for (size_t j = 0; j < rules.size(); ++j) {
    const TRule& r = rules[j];
    // Such a rule keeps RuleSpots {-1, -1}, and its states get no node from it.
    if (r.CurState.empty() || r.NextState.empty()) continue;
    const int from = node(r.CurState), to = node(r.NextState);
    g.Nodes[static_cast<size_t>(from)].Halting = false;
    const auto [it, added] =
        edgeIndex.emplace(std::pair{from, to}, static_cast<int>(g.Edges.size()));
    if (added) g.Edges.push_back({from, to, {}, {}});
    TDiagramEdge& e = g.Edges[static_cast<size_t>(it->second)];
    // Taken before the push_back, so Line is the index the new line gets.
    g.RuleSpots[j] = {it->second, static_cast<int>(e.Lines.size())};
    e.Lines.push_back(RuleLine(r));
    e.Rules.push_back(static_cast<int>(j));
  }
  // A rule that never applies, or whose movement is read as "stay", carries the grid's
  // warning sign on its line; a state never reached is grey (below).
  int marked = -1;
  ForEachWarning(rules, initialState, [&](const TWarning& w) {
    // Unreachable states are shown grey instead; a rule reported twice in a row gets a single
    // sign.
    if (w.Kind == TWarningKind::Unreachable || w.Rule == marked) return;
    const TRuleSpot spot = g.SpotOfRule(w.Rule);
    // A rule left out of the graph has no line to mark.
    if (spot.Edge < 0) return;
    g.Edges[static_cast<size_t>(spot.Edge)].Lines[static_cast<size_t>(spot.Line)] += kWarningSign;
    marked = w.Rule;
  });
  if (g.InitialNode >= 0) {
    std::vector<std::vector<int>> next(g.Nodes.size());
    for (const TDiagramEdge& e : g.Edges) next[static_cast<size_t>(e.From)].push_back(e.To);
    std::vector<bool> seen(g.Nodes.size(), false);
    // Explicit stack; a node is marked seen when pushed, so each is pushed at most once.
    std::vector<int> todo{g.InitialNode};
    seen[static_cast<size_t>(g.InitialNode)] = true;
    while (!todo.empty()) {
      const int n = todo.back();
      todo.pop_back();
      for (int m : next[static_cast<size_t>(n)])
        if (!seen[static_cast<size_t>(m)]) {
          seen[static_cast<size_t>(m)] = true;
          todo.push_back(m);
        }
    }
    // Without an initial node this loop is skipped and every node stays Reachable.
    for (size_t i = 0; i < g.Nodes.size(); ++i) g.Nodes[i].Reachable = seen[i];
  }
  return g;
}

}  // namespace nastro::diagram
