// The input strip: one cell per tape index in sbInput, and its commands.
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::EnsureInputCells(int32_t /*count*/) {}

void TfrmMain::ShowInput() {}

void TfrmMain::LayoutInputCells() {}

void TfrmMain::btnTrasferisciClick() {}

void TfrmMain::btnInsertSymbolClick() {}

void TfrmMain::btnDeleteSymbolClick() {}

}  // namespace nastro::ui
