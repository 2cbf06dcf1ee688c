// The program's warnings in the grid: a rule that never applies, a state never reached from the
// initial state, a movement read as "stay" (core/warnings.h). ShowMark colours their rows; the
// grid's tooltip over such a row says why. Computed again only when the rules the session read
// or the initial state changed, so a step pays one comparison.
#include <string>
#include <utility>
#include <vector>

#include "core/warnings.h"
#include "ui/logic/program_and_tape.h"
#include "ui/toolkit/application.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

bool TfrmMain::FindGridWarnings() {
  const int32_t rows = ProgramRowCount();
  const std::vector<TRule>& rules = FSession.Rules();
  const bool again =
      !FWarningsKnown || rules != FWarnedRules || FSession.InitialState() != FWarnedInitialState;
  if (again) {
    FWarnedRules = rules;
    FWarnedInitialState = FSession.InitialState();
    FWarningsKnown = true;
    // Rule j stands on the (j + 1)-th row that holds a rule.
    std::vector<int32_t> rowOfRule;
    for (int32_t row = 0; row < FSession.ProgramRows(); ++row) {
      TProgramRow texts;
      for (int c = 0; c < kProgramColumns; ++c) texts[c] = FSession.ProgramText(row, c);
      if (RowHoldsRule(texts[0], texts[2], texts[4])) rowOfRule.push_back(row);
    }
    FRowWarnings.assign(static_cast<size_t>(rows), std::string());
    for (const TWarning& w : ProgramWarnings(FWarnedRules, FWarnedInitialState)) {
      if (static_cast<size_t>(w.Rule) >= rowOfRule.size() || rowOfRule[w.Rule] >= rows) continue;
      std::string& text = FRowWarnings[static_cast<size_t>(rowOfRule[w.Rule])];
      if (!text.empty()) text += "\n";
      text += "Attenzione: " + w.Text;
    }
  }
  FRowWarnings.resize(static_cast<size_t>(rows));
  return again;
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
  } else if (static_cast<size_t>(row) < FRowWarnings.size() &&
             !FRowWarnings[static_cast<size_t>(row)].empty()) {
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
  if (row >= 0 && static_cast<size_t>(row) < form->FRowWarnings.size() &&
      !form->FRowWarnings[static_cast<size_t>(row)].empty())
    text += (text.empty() ? "" : "\n") + form->FRowWarnings[static_cast<size_t>(row)];
  if (text.empty()) return FALSE;
  gtk_tooltip_set_text(tooltip, text.c_str());
  return TRUE;
}

}  // namespace nastro::ui
