// "Diagramma": the program as a state diagram in a window of its own, following the session:
// its graph is the session's rule list, its highlight the rule that applies next on it.
#include <memory>

#include "resources/resources.h"
#include "ui/diagram/diagram_window.h"
#include "ui/window/main_window.h"

namespace nastro::ui {

void TfrmMain::btnDiagramClick() {
  if (FDiagram == nullptr) {
    FDiagram = std::make_unique<TfrmDiagram>(FDialogs);
    const TEmbeddedFile icon = IconPng();
    FDiagram->SetIconPng(icon.Data, icon.Size);
  }
  FollowProgramInDiagram(true);
  FDiagram->Show();
}

bool TfrmMain::DiagramShown() const {
  return FDiagram != nullptr && FDiagram->Visible();
}

void TfrmMain::FollowProgramInDiagram(bool evenIfHidden) {
  if (!evenIfHidden && !DiagramShown()) return;
  const std::vector<TRule>& rules = FSession.ProgramRules();
  const std::string& initial = FSession.DiagramInitialState();
  // An unchanged program costs one comparison: neither a new graph nor a new layout.
  if (rules != FDiagramRules || initial != FDiagramInitialState) {
    FDiagramRules = rules;
    FDiagramInitialState = initial;
    FDiagram->SetProgram(FDiagramRules, FDiagramInitialState);
  }
  FollowConfigurationInDiagram(evenIfHidden);
}

void TfrmMain::FollowConfigurationInDiagram(bool evenIfHidden) {
  if (!evenIfHidden && !DiagramShown()) return;
  // The diagram holds the session's rule list as last shown to it, so the rule that applies
  // next is found by its index there.
  const int32_t rule = FSession.NextRule();
  const bool known = rule >= 0 && rule < static_cast<int32_t>(FDiagramRules.size()) &&
                     FDiagramRules[rule] == FSession.Rules()[rule];
  FDiagram->ShowConfiguration(FSession.StateText(), known ? rule : -1);
}

void TfrmMain::CloseDiagram() {
  if (FDiagram != nullptr) FDiagram->CloseWindow();
}

}  // namespace nastro::ui
