// "Storia": the tape's history as a picture in a window of its own. It is read from the
// machine's kept history when the window opens and on its "Aggiorna"; between two readings it
// only marks the step the machine stands at. A row clicked there goes to its step.
#include "resources/resources.h"
#include "ui/storia/storia_window.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::btnStoriaClick() {
  if (FStoria == nullptr) {
    FStoria = std::make_unique<TfrmStoria>(FDialogs);
    const TEmbeddedFile icon = IconPng();
    FStoria->SetIconPng(icon.Data, icon.Size);
    FStoria->OnRefresh = [this] { RefreshStoria(); };
    FStoria->OnGoToStep = [this](int64_t step) { GoToStepShown(step); };
  }
  RefreshStoria();
  FStoria->Show();
}

void TfrmMain::RefreshStoria() {
  FStoria->SetTrace(FSession.Trace(), FSession.Machine().Steps());
}

void TfrmMain::FollowStepInStoria() {
  if (FStoria != nullptr && FStoria->Visible())
    FStoria->pbStoria.SetCurrentStep(FSession.Machine().Steps());
}

void TfrmMain::CloseStoria() {
  if (FStoria != nullptr) FStoria->Hide();
}

}  // namespace nastro::ui
