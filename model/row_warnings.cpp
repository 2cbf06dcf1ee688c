/*
 * Finds the warnings for each grid row and builds a row's colour and tooltip from them. Update
 * redoes the work only when the session's rules version or initial state has changed. It keeps
 * each warning as row, rule, other and kind. Warned and Text binary-search that list by row, and
 * Text builds message strings only when asked.
 */
#include "model/row_warnings.h"

#include <algorithm>

namespace nastro {

bool TRowWarnings::Update(const TSession& session) {
  // Nothing changed since the last call, so the list is kept and false tells the caller nothing
  // moved.
  if (session.RulesVersion() == FVersion && session.InitialState() == FInitialState) return false;
  FVersion = session.RulesVersion();
  FInitialState = session.InitialState();
  FWarnings.clear();
  const std::vector<int32_t>& rows = session.RuleRows();
  // Warnings come in rule order, and rules in row order: the list stays sorted by row.
  ForEachWarning(session.Rules(), FInitialState, [&](const TWarning& w) {
    // A warning whose rule number has no entry in RuleRows is not kept.
    if (static_cast<size_t>(w.Rule) < rows.size())
      FWarnings.push_back({rows[static_cast<size_t>(w.Rule)], w.Rule, w.Other, w.Kind});
  });
  return true;
}

bool TRowWarnings::Warned(int32_t row) const {
  // The binary search is valid only because Update keeps FWarnings sorted by row.
  const auto it = std::lower_bound(FWarnings.begin(), FWarnings.end(), row,
                                   [](const TRowWarning& w, int32_t r) { return w.Row < r; });
  return it != FWarnings.end() && it->Row == row;
}

std::string TRowWarnings::Text(const TSession& session, int32_t row) const {
  std::string text;
  // Warnings found for another rules version give no text.
  if (session.RulesVersion() != FVersion) return text;
  auto it = std::lower_bound(FWarnings.begin(), FWarnings.end(), row,
                             [](const TRowWarning& w, int32_t r) { return w.Row < r; });
  // All warnings of one row are adjacent. Two of them give two "Attenzione: " lines joined by a
  // line feed.
  for (; it != FWarnings.end() && it->Row == row; ++it) {
    if (!text.empty()) text += "\n";
    text += "Attenzione: " +
            WarningText(session.Rules(), {it->Kind, it->Rule, it->Other, {}}, FInitialState);
  }
  return text;
}

TRowTone RowTone(const TSession& session, const TRowWarnings& warnings, int32_t row) {
  // A stopping point wins over a warning on the same row.
  if (session.StopPoint(row)) return TRowTone::StopPoint;
  return warnings.Warned(row) ? TRowTone::Warning : TRowTone::Normal;
}

std::string RowTip(const TSession& session, const TRowWarnings& warnings, int32_t row) {
  std::string text = session.StopPoint(row) ? kStopPointTip : "";
  const std::string lines = warnings.Text(session, row);
  // For a stopping point with one warning, the tooltip is kStopPointTip, a line feed, then the
  // warning line.
  if (!lines.empty()) text += (text.empty() ? "" : "\n") + lines;
  return text;
}

}  // namespace nastro
