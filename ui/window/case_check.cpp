// "Verifica": the grid's program on every case of a case file, in a results window; a case
// chosen there goes on the tape so that it can be followed step by step.
#include <optional>
#include <string>
#include <vector>

#include "files/errors.h"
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
  TSession::TCheck check = FSession.ReadCheck(*name);
  if (!FCheckWindow) {
    FCheckWindow = std::make_unique<TfrmCheck>();
    FCheckWindow->OnCaseChosen = [this](int caseIndex) { ShowCheckedCase(caseIndex); };
    FCheckWindow->OnFailed = [this](const std::string& message) {
      FDialogs.MessageBox(message, std::string(kErrorCaption), MB_OK | MB_ICONERROR);
    };
  }
  // The cases run as nastro-run --check runs them, on the library's threads.
  FCheckWindow->Start(*name, std::move(check.Rules), std::move(check.Cases));
  FCheckWindow->Show();
}

void TfrmMain::ShowCheckedCase(int caseIndex) {
  if (!FCheckWindow || caseIndex < 0 || caseIndex >= static_cast<int>(FCheckWindow->Cases().size()))
    return;
  // The input as a tape file holding it would leave it, from cell 0 on; the run starts as the
  // case's did.
  Refresh(FSession.PutOnTape(TapeContent(FCheckWindow->Cases()[caseIndex].Input),
                             FCheckWindow->StartState()));
}

void TfrmMain::StopCheck() {
  if (!FCheckWindow) return;
  FCheckWindow->Stop();
  FCheckWindow->Hide();
}

}  // namespace nastro::ui
