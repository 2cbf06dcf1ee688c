// A grid row's own colour and tooltip (model/row_warnings.h): a stopping point, the program's
// warnings. ShowMark colours the rows; the grid's tooltip over such a row says why.
#include <string>
#include <utility>
#include <vector>

#include "ui/logic/program_and_tape.h"
#include "ui/toolkit/application.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

bool TfrmMain::FindGridWarnings() {
  return FRowWarnings.Update(FSession);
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
  switch (RowTone(FSession, FRowWarnings, row)) {
    case TRowTone::StopPoint:
      SetProgramRowColors(row, clStopPointBack, clStopPointText);
      break;
    case TRowTone::Warning:
      SetProgramRowColors(row, clWarningBack, clWarningText);
      break;
    case TRowTone::Normal:
      SetProgramRowColors(row, clCellNormalBack, clCellNormalText);
      break;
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
  // The warnings belong to the rules as last found: a tooltip after an edit waits for them.
  const std::string text = row < 0 ? "" : RowTip(form->FSession, form->FRowWarnings, row);
  if (text.empty()) return FALSE;
  gtk_tooltip_set_text(tooltip, text.c_str());
  return TRUE;
}

}  // namespace nastro::ui
