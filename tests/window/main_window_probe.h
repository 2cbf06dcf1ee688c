// Test access to the main window's private parts.
#pragma once

#include "ui/window/main_window.h"

namespace nastro::ui {

class TfrmMainProbe {
 public:
  static TMachine& Machine(TfrmMain& f) { return f.FMachine; }
  static void DrawTape(TfrmMain& f) { f.DrawTape(); }
  static int ColumnWidth(const TfrmMain& f) { return f.FColumnWidth; }
  static int InputCellWidth(const TfrmMain& f) { return f.FInputCellWidth; }
  static bool Closing(const TfrmMain& f) { return f.FClosing; }
  // Running and files: the cells as the user left them, the grid's rows.
  static TCellSurface& ProgramCells(TfrmMain& f) { return *f.FProgramCells; }
  static TCellSurface& InputCells(TfrmMain& f) { return *f.FInputCells; }
  static int32_t ProgramRows(const TfrmMain& f) { return f.ProgramRowCount(); }
  static int32_t InputCellCount(const TfrmMain& f) { return f.InputCellCount(); }
  // Editing: where the row and strip commands act, and the grid and strip operations.
  static int32_t& CurrentRow(TfrmMain& f) { return f.FCurrentRow; }
  static int32_t& CurrentCell(TfrmMain& f) { return f.FCurrentCell; }
  static void ShowProgram(TfrmMain& f) { f.ShowProgram(); }
  static void ReadProgramGrid(TfrmMain& f) { f.ReadProgramGrid(); }
  static void ShowInput(TfrmMain& f) { f.ShowInput(); }
  static void EnsureProgramRows(TfrmMain& f, int32_t rows) { f.EnsureProgramRows(rows); }
  static TCellRect ProgramCellGeometry(const TfrmMain& f, int cell) {
    return f.ProgramCellGeometry(cell);
  }
  // The diagram window, once "Diagramma" made it.
  static TfrmDiagram* Diagram(TfrmMain& f) { return f.FDiagram.get(); }
  // The grid's warnings by row.
  static const std::vector<std::string>& RowWarnings(const TfrmMain& f) { return f.FRowWarnings; }
  // "Storia": its window, once made.
  static TfrmStoria* Storia(TfrmMain& f) { return f.FStoria.get(); }
  // "Verifica": the results window, once made.
  static TfrmCheck* CheckWindow(TfrmMain& f) { return f.FCheckWindow.get(); }
  static void UpdateLists(TfrmMain& f) {
    f.UpdateComboSymbol();
    f.UpdateComboState();
  }
};

}  // namespace nastro::ui
