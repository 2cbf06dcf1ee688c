// Test access to the main window's private parts.
#pragma once

#include <string>
#include <vector>

#include "ui/window/main_window.h"

namespace nastro::ui {

class TfrmMainProbe {
 public:
  static TSession& Session(TfrmMain& f) { return f.FSession; }
  static TMachine& Machine(TfrmMain& f) { return f.FSession.MachineForTests(); }
  // Redraws what a change set names, as a handler does after its command.
  static void Refresh(TfrmMain& f, const TChange& change) { f.Refresh(change); }
  static void DrawTape(TfrmMain& f) { f.DrawTape(); }
  // Types a whole program into the grid's rows from the top, as the keyboard would, and
  // answers what the window must redraw (the measuring programs time that redraw).
  static TChange TypeProgram(TfrmMain& f, const std::vector<TRule>& rules) {
    TSession& s = f.FSession;
    const auto n = static_cast<int32_t>(rules.size());
    TChange c = s.EnsureProgramRows(n + 10);
    for (int32_t i = 0; i < n; ++i) {
      const TRule& r = rules[i];
      const std::string texts[] = {r.CurState, r.ReadSym, r.NextState, r.WriteSym, r.Move};
      for (int col = 0; col < kProgramColumns; ++col) s.TypeProgramText(i, col, texts[col]);
    }
    s.ProgramRules();
    c.Program = true;
    return c;
  }
  static int ColumnWidth(const TfrmMain& f) { return f.FColumnWidth; }
  static int InputCellWidth(const TfrmMain& f) { return f.FInputCellWidth; }
  static bool Closing(const TfrmMain& f) { return f.FClosing; }
  // Running and files: the cells as the user left them, the grid's rows.
  static TCellSurface& ProgramCells(TfrmMain& f) { return *f.FProgramCells; }
  static TCellSurface& InputCells(TfrmMain& f) { return *f.FInputCells; }
  static int32_t ProgramRows(const TfrmMain& f) { return f.ProgramRowCount(); }
  static int32_t InputCellCount(const TfrmMain& f) { return f.InputCellCount(); }
  // Editing: where the row and strip commands act.
  static int32_t& CurrentRow(TfrmMain& f) { return f.FCurrentRow; }
  static int32_t& CurrentCell(TfrmMain& f) { return f.FCurrentCell; }
  static void EnsureProgramRows(TfrmMain& f, int32_t rows) {
    f.Refresh(f.FSession.EnsureProgramRows(rows));
  }
  static TCellRect ProgramCellGeometry(const TfrmMain& f, int cell) {
    return f.ProgramCellGeometry(cell);
  }
  // The diagram window, once "Diagramma" made it.
  static TfrmDiagram* Diagram(TfrmMain& f) { return f.FDiagram.get(); }
  // The grid's warnings by row.
  static std::vector<std::string> RowWarnings(const TfrmMain& f) {
    std::vector<std::string> texts;
    for (int32_t row = 0; row < f.ProgramRowCount(); ++row)
      texts.push_back(f.FRowWarnings.Text(f.FSession, row));
    return texts;
  }
  // "Storia": its window, once made.
  static TfrmStoria* Storia(TfrmMain& f) { return f.FStoria.get(); }
  // "Verifica": the results window, once made.
  static TfrmCheck* CheckWindow(TfrmMain& f) { return f.FCheckWindow.get(); }
};

}  // namespace nastro::ui
