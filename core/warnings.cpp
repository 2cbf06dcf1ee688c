/*
 * Finds three kinds of warnings in a rule list and turns them into Italian text. ForEachWarning
 * first collects the states reachable from the initial state with a depth-first walk over distinct
 * state-to-next-state pairs. It then scans the rules once, in order, reporting each repeated state
 * and symbol pair, the first rule of each unreached state, and each move other than ">", "<" or
 * "-". ProgramWarnings and WarningLines both drive it: the first collects warnings with their
 * text, the second builds capped output lines.
 */
#include "core/warnings.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace nastro {

namespace {

std::string Quoted(std::string_view s) {
  // The empty symbol is shown as "_", as files write the blank.
  return "«" + std::string(s.empty() ? "_" : s) + "»";
}

std::string RuleName(size_t i) {
  // Rules are counted from 1 for the reader, while indices start at 0.
  return "la regola " + std::to_string(i + 1);
}

struct TPairHash {
  // Mixes the two hashes so that swapped pairs differ; the views point into the rules' strings, so
  // these tables live only while `rules` does.
  size_t operator()(const std::pair<std::string_view, std::string_view>& p) const {
    const size_t a = std::hash<std::string_view>{}(p.first);
    return a ^
           (std::hash<std::string_view>{}(p.second) + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2));
  }
};

}  // namespace

void ForEachWarning(const std::vector<TRule>& rules, std::string_view initialState,
                    const std::function<void(const TWarning&)>& visit) {
  // States reached from the initial state along the rules, as the diagram greys the others.
  // Each step between two states is kept once: a program of millions of rules has few.
  std::unordered_set<std::string_view> reached;
  // Without an initial state, `reached` stays empty and the unreachable check below is skipped
  // entirely.
  if (!initialState.empty()) {
    std::unordered_map<std::string_view, std::vector<std::string_view>> next;
    {
      // Kept in its own block so the pair set is freed before the walk. Each successor appears
      // once per state, however many rules repeat it.
      std::unordered_set<std::pair<std::string_view, std::string_view>, TPairHash> steps;
      for (const TRule& r : rules)
        if (steps.emplace(r.CurState, r.NextState).second) next[r.CurState].push_back(r.NextState);
    }
    std::vector<std::string_view> todo{initialState};
    reached.insert(initialState);
    while (!todo.empty()) {
      const std::string_view s = todo.back();
      todo.pop_back();
      const auto it = next.find(s);
      if (it == next.end()) continue;
      for (const std::string_view n : it->second)
        if (reached.insert(n).second) todo.push_back(n);
    }
  }
  // Maps each state and symbol pair to its first rule. A failed emplace returns that earlier rule
  // as the winner of a shadowed one.
  std::unordered_map<std::pair<std::string_view, std::string_view>, int32_t, TPairHash> first;
  std::unordered_set<std::string_view> named;
  for (size_t i = 0; i < rules.size(); ++i) {
    const TRule& r = rules[i];
    const auto rule = static_cast<int32_t>(i);
    const auto [it, isFirst] =
        first.emplace(std::pair{std::string_view(r.CurState), std::string_view(r.ReadSym)}, rule);
    if (!isFirst) visit({TWarningKind::Shadowed, rule, it->second, {}});
    // A state is named only at its first rule: rules 3 and 7 in an unreached state give one
    // warning, at rule 3.
    if (!initialState.empty() && !reached.contains(r.CurState) && named.insert(r.CurState).second)
      visit({TWarningKind::Unreachable, rule, 0, {}});
    if (r.Move != ">" && r.Move != "<" && r.Move != "-")
      visit({TWarningKind::StrangeMove, rule, 0, {}});
  }
}

std::string WarningText(const std::vector<TRule>& rules, const TWarning& w,
                        std::string_view initialState) {
  // w.Rule must index `rules`, as ForEachWarning produces it.
  const TRule& r = rules[static_cast<size_t>(w.Rule)];
  const auto i = static_cast<size_t>(w.Rule);
  switch (w.Kind) {
    case TWarningKind::Shadowed:
      return RuleName(i) + " non si applica mai: " + RuleName(static_cast<size_t>(w.Other)) +
             ", prima, ha lo stesso stato " + Quoted(r.CurState) + " e lo stesso simbolo " +
             Quoted(r.ReadSym);
    case TWarningKind::Unreachable:
      return "lo stato " + Quoted(r.CurState) + " (" + RuleName(i) +
             ") non si raggiunge mai: nessuna regola vi porta dallo stato iniziale " +
             Quoted(initialState);
    case TWarningKind::StrangeMove:
      return RuleName(i) + " ha il movimento «" + r.Move.str() + "»" +
             ": si legge come «-», la testina resta ferma";
  }
  return {};
}

std::vector<TWarning> ProgramWarnings(const std::vector<TRule>& rules,
                                      std::string_view initialState) {
  std::vector<TWarning> out;
  ForEachWarning(rules, initialState, [&](const TWarning& w) {
    out.push_back(w);
    out.back().Text = WarningText(rules, w, initialState);
  });
  return out;
}

std::string WarningLines(const std::vector<TRule>& rules, std::string_view indent) {
  // The first rule's state plays the initial state; no rules give "", which turns the unreachable
  // check off.
  const std::string_view initial = rules.empty() ? "" : std::string_view(rules.front().CurState);
  std::string out;
  int64_t count = 0;
  ForEachWarning(rules, initial, [&](const TWarning& w) {
    // The count keeps rising past the cap so the closing line can say how many were hidden: 130
    // warnings give 100 lines and then "e altri 30".
    if (++count > kMostWarningLines) return;
    out += indent;
    out += "avviso: " + WarningText(rules, w, initial) + "\n";
  });
  if (count > kMostWarningLines) {
    out += indent;
    out +=
        "avviso: e altri " + std::to_string(count - kMostWarningLines) + " avvisi, non mostrati\n";
  }
  return out;
}

}  // namespace nastro
