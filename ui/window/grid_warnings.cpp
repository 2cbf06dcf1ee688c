// The program's warnings in the grid: a rule that never applies, a state never reached from the
// initial state, a movement read as "stay" (core/warnings.h). ShowMark colours their rows; the
// grid's tooltip over such a row says why. Computed again only when the rules the session read
// or the initial state changed, so a step pays one comparison.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/warnings.h"
#include "ui/logic/program_and_tape.h"
#include "ui/toolkit/application.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

bool TfrmMain::FindGridWarnings() {
  const bool again =
      FSession.RulesVersion() != FWarnedVersion || FSession.InitialState() != FWarnedInitialState;
  if (again) {
    FWarnedVersion = FSession.RulesVersion();
    FWarnedInitialState = FSession.InitialState();
    FGridWarnings.clear();
    const std::vector<int32_t>& rows = FSession.RuleRows();
    // Warnings come in rule order, and rules in row order: the list stays sorted by row.
    ForEachWarning(FSession.Rules(), FWarnedInitialState, [&](const TWarning& w) {
      if (static_cast<size_t>(w.Rule) < rows.size())
        FGridWarnings.push_back({rows[static_cast<size_t>(w.Rule)], w.Rule, w.Other, w.Kind});
    });
  }
  return again;
}

bool TfrmMain::RowWarned(int32_t row) const {
  const auto it = std::lower_bound(FGridWarnings.begin(), FGridWarnings.end(), row,
                                   [](const TGridWarning& w, int32_t r) { return w.Row < r; });
  return it != FGridWarnings.end() && it->Row == row;
}

std::string TfrmMain::RowWarningText(int32_t row) const {
  std::string text;
  auto it = std::lower_bound(FGridWarnings.begin(), FGridWarnings.end(), row,
                             [](const TGridWarning& w, int32_t r) { return w.Row < r; });
  for (; it != FGridWarnings.end() && it->Row == row; ++it) {
    if (!text.empty()) text += "\n";
    text += "Attenzione: " +
            WarningText(FSession.Rules(), {it->Kind, it->Rule, it->Other, {}}, FWarnedInitialState);
  }
  return text;
}

bool TfrmMain::StopPointsChanged() {
  const int32_t rows = ProgramRowCount();
  std::vector<bool> stops(static_cast<size_t>(rows));
  for (int32_t row = 0; row < rows; ++row)
    stops[static_cast<size_t>(row)] = FSession.StopPoint(row);
  if (stops == FStopsShown) return false;
  FStopsShown = std::move(stops);
  return true;
}

void TfrmMain::PaintRowOwnColours(int32_t row) {
  if (FSession.StopPoint(row)) {
    SetProgramRowColors(row, clStopPointBack, clStopPointText);
  } else if (RowWarned(row)) {
    SetProgramRowColors(row, clWarningBack, clWarningText);
  } else {
    SetProgramRowColors(row, clCellNormalBack, clCellNormalText);
  }
}

void TfrmMain::ConnectGridWarningTips() {
  gtk_widget_set_has_tooltip(sbProgram.Layout(), TRUE);
  g_signal_connect(sbProgram.Layout(), "query-tooltip", G_CALLBACK(&TfrmMain::GridWarningTip),
                   this);
}

gboolean TfrmMain::GridWarningTip(GtkWidget*, gint, gint y, gboolean keyboard, GtkTooltip* tooltip,
                                  gpointer self) {
  auto* form = static_cast<TfrmMain*>(self);
  if (form->Destroying()) return FALSE;
  int32_t row = -1;
  if (keyboard) {
    const int cell = form->FProgramCells->FocusedCell();
    row = cell < 0 ? -1 : cell / kGridColumns;
  } else {
    // The pointer in the visible part: the content's row under it.
    const int at = form->FProgramCells->View().Top + y;
    for (int32_t r = 0; r < form->ProgramRowCount(); ++r) {
      const TCellRect g = form->ProgramCellGeometry(r * kGridColumns);
      if (at >= g.Top && at < g.Top + g.Height) {
        row = r;
        break;
      }
    }
  }
  std::string text;
  if (form->FSession.StopPoint(row))
    text = "Punto di arresto: ogni esecuzione si ferma prima di questa regola (F9 lo toglie)";
  // The texts belong to the rules as last found: a tooltip after an edit waits for them.
  if (row >= 0 && form->FWarnedVersion == form->FSession.RulesVersion()) {
    const std::string warnings = form->RowWarningText(row);
    if (!warnings.empty()) text += (text.empty() ? "" : "\n") + warnings;
  }
  if (text.empty()) return FALSE;
  gtk_tooltip_set_text(tooltip, text.c_str());
  return TRUE;
}

}  // namespace nastro::ui
