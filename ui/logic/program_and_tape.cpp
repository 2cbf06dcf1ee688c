#include "ui/logic/program_and_tape.h"

#include <algorithm>

namespace nastro::ui {

std::string WithExtension(const std::string& name, const std::string& extension) {
  // Only the file name's own last dot starts an extension, and not when it begins the name
  // (a hidden file).
  const std::size_t nameStart = name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) return name + extension;
  return name.substr(0, dot) + extension;
}

bool RowHoldsRule(std::string_view currentState, std::string_view nextState,
                  std::string_view move) {
  return !currentState.empty() && !nextState.empty() && !move.empty();
}

const std::string* FirstStateAfterLoad(const std::vector<TRule>& rules) {
  for (const TRule& rule : rules)
    if (!rule.CurState.empty()) return &rule.CurState.str();
  return nullptr;
}

TStripRange StripRange(const TTapeRun& content) {
  const int32_t count = std::max(content.Count, 31);
  const int64_t end = int64_t{content.First} + count;  // one past the last index walked
  return {content.First, end, end > TapeLength ? TapeLength : static_cast<int32_t>(end)};
}

}  // namespace nastro::ui
