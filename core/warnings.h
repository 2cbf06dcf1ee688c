// What a student should know about a program before running it: rules that can never apply,
// states no run can reach, movements read as "stay". Plain C++, for the grid, the diagram and
// nastro-run alike.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"

namespace nastro {

enum class TWarningKind {
  Shadowed,     // an earlier rule has the same state and symbol: this one never applies
  Unreachable,  // no path of rules leads from the initial state to this rule's state
  StrangeMove,  // a movement other than ">", "<", "-": the machine stays
};

struct TWarning {
  TWarningKind Kind = TWarningKind::Shadowed;
  int32_t Rule = 0;   // index in the rule list (its row among the rules, from 0)
  int32_t Other = 0;  // Shadowed: the earlier rule that wins
  // Filled by ProgramWarnings (empty from ForEachWarning): Italian, rules counted from 1 in their
  // order (the grid's filled rows, a file's rules): "la regola 4 non si applica mai: …".
  std::string Text;
  bool operator==(const TWarning&) const = default;
};

// Calls `visit` with every warning, Text left empty, in the order ProgramWarnings lists them:
// for programs too large to hold a text per warning.
void ForEachWarning(const std::vector<TRule>& rules, std::string_view initialState,
                    const std::function<void(const TWarning&)>& visit);
// The warning's Italian text, as ProgramWarnings fills it in.
std::string WarningText(const std::vector<TRule>& rules, const TWarning& w,
                        std::string_view initialState);

// Every warning, in rule order (for one rule: shadowed, then its state, then its movement). A
// state that cannot be reached is named once, at its first rule; without an initial state
// nothing counts as unreachable. Linear in the rules.
std::vector<TWarning> ProgramWarnings(const std::vector<TRule>& rules,
                                      std::string_view initialState);

// nastro-run's lines for a program run from its first rule's state, as nastro-run runs it:
// "avviso: " and the text, each after `indent` and ending in a newline; "" when all is well.
// The first kMostWarningLines only, then one line saying how many more there are.
inline constexpr int64_t kMostWarningLines = 100;
std::string WarningLines(const std::vector<TRule>& rules, std::string_view indent = "");

}  // namespace nastro
