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
};

}  // namespace nastro::ui
