// "Diagramma": the program as a state diagram in a window of its own, following the grid.
//
// The diagram shows the program as the grid shows it (rows that hold a rule), read here
// without touching the machine's rule list, which the grid updates only before a step or a
// save. Its highlight is therefore found on the diagram's own rule list: the first rule of
// the current state on the symbol under the head, as the machine searches.
#include <memory>
#include <utility>
#include <vector>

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
  std::vector<TRule> rules = ProgramGridRules();
  // Without rules nothing is drawn, not even the initial state "Pulisci" keeps for the next
  // reset while its box is empty.
  const std::string& initial = rules.empty() ? std::string() : FMachine.FInitialState;
  // An unchanged program costs one comparison: neither a new graph nor a new layout.
  if (rules != FDiagramRules || initial != FDiagramInitialState) {
    FDiagramRules = std::move(rules);
    FDiagramInitialState = initial;
    FDiagram->SetProgram(FDiagramRules, FDiagramInitialState);
  }
  FollowConfigurationInDiagram(evenIfHidden);
}

void TfrmMain::FollowConfigurationInDiagram(bool evenIfHidden) {
  if (!evenIfHidden && !DiagramShown()) return;
  const std::string& state = FMachine.CurrentState();
  const std::string& read = FMachine.WorkCell(FMachine.HeadPos());
  int rule = -1;
  for (size_t i = 0; i < FDiagramRules.size(); ++i)
    if (FDiagramRules[i].CurState == state && FDiagramRules[i].ReadSym == read) {
      rule = static_cast<int>(i);
      break;
    }
  FDiagram->ShowConfiguration(state, rule);
}

void TfrmMain::CloseDiagram() {
  if (FDiagram != nullptr) FDiagram->CloseWindow();
}

}  // namespace nastro::ui
