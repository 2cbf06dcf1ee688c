// Measures "Diagramma" in the real main window under X:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/measure_diagram
// - a 50-rule program: leaving an edited cell until the new diagram is drawn (target 100 ms);
// - a dense 1,000-rule program (every rule its own pair of states): how long the main window
//   is held when the edit is left, the longest gap between two rounds of its events while the
//   layout runs on the worker's thread, and the time until the diagram is drawn (target 3 s).
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "main_window_probe.h"
#include "measure_support.h"
#include "ui/toolkit/application.h"

using namespace nastro;
using namespace nastro::ui;
using nastro::measure::Drain;
using nastro::measure::MsSince;
using nastro::measure::TClock;

namespace {

// states × symbols rules; from state i on symbol k to state (i + 1 + 7k) mod states.
std::vector<TRule> Dense(int states, int symbols) {
  std::vector<TRule> rules;
  for (int i = 0; i < states; ++i)
    for (int k = 0; k < symbols; ++k)
      rules.push_back({"q" + std::to_string(i), "s" + std::to_string(k),
                       "q" + std::to_string((i + 1 + 7 * k) % states), "s" + std::to_string(k),
                       k % 2 == 0 ? ">" : "<"});
  return rules;
}

void Fill(TfrmMain& frm, const std::vector<TRule>& rules) {
  TChange change = TfrmMainProbe::TypeProgram(frm, rules);
  change |= TfrmMainProbe::Session(frm).SetInitialState("q0");
  TfrmMainProbe::Refresh(frm, change);
  Drain();
}

// Changes the next state of row 0 while its cell has the focus, as typing does.
void EditFirstRow(TfrmMain& frm, const std::string& next) {
  TCellSurface& grid = TfrmMainProbe::ProgramCells(frm);
  grid.SetFocus(2);
  Drain();
  grid.SetText(2, next);
}

}  // namespace

int main(int argc, char** argv) {
  if (!measure::InitDisplay(argc, argv)) return 1;
  measure::TQuietDialogs dialogs;
  Application().SetDialogs(&dialogs);
  auto frm = std::make_unique<TfrmMain>(dialogs);
  frm->Show();
  Drain();
  frm->frmSplash().Hide();
  Drain();

  Fill(*frm, Dense(10, 5));
  frm->btnDiagram.Click();
  Drain();
  TfrmDiagram& diagram = *TfrmMainProbe::Diagram(*frm);
  TCellSurface& grid = TfrmMainProbe::ProgramCells(*frm);
  double worst = 0;
  for (int i = 0; i < 10; ++i) {
    EditFirstRow(*frm, i % 2 == 0 ? "q9" : "q1");
    const auto t = TClock::now();
    grid.SetFocus(5);  // leaves the cell
    Drain();
    worst = std::max(worst, MsSince(t));
  }
  std::printf(
      "50 rules: leaving an edited cell until the new diagram is drawn: worst of 10 %.1f ms\n",
      worst);

  Fill(*frm, Dense(100, 10));
  EditFirstRow(*frm, "q42");
  const auto t = TClock::now();
  grid.SetFocus(5);
  const double held = MsSince(t);
  double gap = 0;
  auto last = TClock::now();
  while (diagram.Computing() && MsSince(t) < 30000) {
    gtk_main_iteration_do(FALSE);
    gap = std::max(gap, MsSince(last));
    last = TClock::now();
    g_usleep(1000);
  }
  const double laidOut = MsSince(t);
  Drain();
  std::printf(
      "1,000 dense rules: main window held %.1f ms when the cell is left, longest gap between "
      "event rounds %.1f ms, laid out after %.0f ms, drawn after %.0f ms (%s)\n",
      held, gap, laidOut, MsSince(t), diagram.pbDiagram.HasDiagram() ? "drawn" : "NOT drawn");
  frm.reset();
  return 0;
}
