#include "core/warnings.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace nastro {

namespace {

std::string Quoted(std::string_view s) {
  return "«" + std::string(s.empty() ? "_" : s) + "»";
}

std::string RuleName(size_t i) {
  return "la regola " + std::to_string(i + 1);
}

struct TPairHash {
  size_t operator()(const std::pair<std::string_view, std::string_view>& p) const {
    const size_t a = std::hash<std::string_view>{}(p.first);
    return a ^
           (std::hash<std::string_view>{}(p.second) + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2));
  }
};

}  // namespace

std::vector<TWarning> ProgramWarnings(const std::vector<TRule>& rules,
                                      std::string_view initialState) {
  // States reached from the initial state along the rules, as the diagram greys the others.
  std::unordered_set<std::string_view> reached;
  if (!initialState.empty()) {
    std::unordered_map<std::string_view, std::vector<std::string_view>> next;
    for (const TRule& r : rules) next[r.CurState].push_back(r.NextState);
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
  std::unordered_map<std::pair<std::string_view, std::string_view>, int32_t, TPairHash> first;
  std::unordered_set<std::string_view> named;
  std::vector<TWarning> out;
  for (size_t i = 0; i < rules.size(); ++i) {
    const TRule& r = rules[i];
    const auto rule = static_cast<int32_t>(i);
    const auto [it, isFirst] =
        first.emplace(std::pair{std::string_view(r.CurState), std::string_view(r.ReadSym)}, rule);
    if (!isFirst)
      out.push_back({TWarningKind::Shadowed, rule, it->second,
                     RuleName(i) + " non si applica mai: " + RuleName(it->second) +
                         ", prima, ha lo stesso stato " + Quoted(r.CurState) +
                         " e lo stesso simbolo " + Quoted(r.ReadSym)});
    if (!initialState.empty() && !reached.contains(r.CurState) && named.insert(r.CurState).second)
      out.push_back({TWarningKind::Unreachable, rule, 0,
                     "lo stato " + Quoted(r.CurState) + " (" + RuleName(i) +
                         ") non si raggiunge mai: nessuna regola vi porta dallo stato iniziale " +
                         Quoted(initialState)});
    if (r.Move != ">" && r.Move != "<" && r.Move != "-")
      out.push_back({TWarningKind::StrangeMove, rule, 0,
                     RuleName(i) + " ha il movimento «" + r.Move + "»" +
                         ": si legge come «-», la testina resta ferma"});
  }
  return out;
}

std::string WarningLines(const std::vector<TRule>& rules, std::string_view indent) {
  std::string out;
  for (const TWarning& w : ProgramWarnings(rules, rules.empty() ? "" : rules.front().CurState)) {
    out += indent;
    out += "avviso: " + w.Text + "\n";
  }
  return out;
}

}  // namespace nastro
