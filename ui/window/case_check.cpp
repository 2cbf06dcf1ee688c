// "Verifica": the grid's program on every case of a case file, in a results window; a case
// chosen there goes on the tape so that it can be followed step by step.
#include <optional>
#include <string>
#include <vector>

#include "files/cases.h"
#include "files/tape.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::btnCheckClick() {
  TFileDialogOptions options = dlgLoad;
  options.FilterName = "Casi di prova";
  options.FilterPattern = "*.casi";
  options.DefaultExt = ".casi";
  const std::optional<std::string> name = FDialogs.OpenFile(options);
  if (!name) return;
  // A case file that cannot be read or does not fit throws here, before anything runs: the
  // general error report names the file and the line.
  std::vector<TCase> cases = LoadCases(*name);
  ReadProgramGrid();
  if (!FCheckWindow) {
    FCheckWindow = std::make_unique<TfrmCheck>();
    FCheckWindow->OnCaseChosen = [this](int caseIndex) { ShowCheckedCase(caseIndex); };
  }
  // The cases run as nastro-run --check runs them, on the library's threads.
  FCheckWindow->Start(*name, FMachine.Rules(), std::move(cases));
  FCheckWindow->Show();
}

void TfrmMain::ShowCheckedCase(int caseIndex) {
  if (!FCheckWindow || caseIndex < 0 || caseIndex >= static_cast<int>(FCheckWindow->Cases().size()))
    return;
  // The input as a tape file holding it would leave it, from cell 0 on.
  const TTapeContent input = TapeContent(FCheckWindow->Cases()[caseIndex].Input);
  for (const std::string& symbol : input.Symbols) FMachine.AddSymbol(symbol);
  UpdateComboSymbol();
  const auto length = static_cast<int32_t>(input.Cells.size());
  EnsureInputCells(length);
  const int32_t cells = InputCellCount();
  for (int32_t i = 0; i < cells; ++i) FInputCells->SetText(i, i < length ? input.Cells[i] : "");
  FMachine.ClearInputTape();
  // Every case started from the first rule's state, as after loading the program: the
  // steps that follow retrace the case even when the initial-state box said otherwise.
  FMachine.FInitialState = FCheckWindow->StartState();
  // "Reset": the strip onto the tape, head on cell 0, the initial state, the clock off.
  btnResetClick();
}

void TfrmMain::StopCheck() {
  if (!FCheckWindow) return;
  FCheckWindow->Stop();
  FCheckWindow->Hide();
}

}  // namespace nastro::ui
