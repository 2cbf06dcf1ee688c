// "Diagramma": the program as a state diagram in a window of its own, following the grid.
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::btnDiagramClick() {}

}  // namespace nastro::ui
