// Measures the main window's editing surfaces at the sizes the targets name, in the real window
// under X:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/measure_editing
// Every figure includes handling the events that follow, drawing included.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "main_window_probe.h"
#include "measure_support.h"
#include "ui/toolkit/application.h"

using namespace nastro;
using namespace nastro::ui;

namespace {

using nastro::measure::Drain;
using nastro::measure::MsSince;
using nastro::measure::ResidentMb;
using nastro::measure::TClock;

std::string Numbered(const char* prefix, int i) {
  std::string s = prefix;
  s += std::to_string(i);
  return s;
}

// Focuses a cell, types a text into it and times leaving it for another cell: cleaning, the
// collection of every cell, the refill of every drop-down and what the window draws after.
double LeaveEdited(TCellSurface& s, int cell, int next, const std::string& text) {
  s.SetFocus(cell);
  Drain();
  gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(s.WidgetOf(cell)))), text.c_str());
  Drain();
  const auto t = TClock::now();
  s.SetFocus(next);
  Drain();
  return MsSince(t);
}

}  // namespace

int main(int argc, char** argv) {
  if (!measure::InitDisplay(argc, argv)) return 1;
  measure::TQuietDialogs dialogs;
  Application().SetDialogs(&dialogs);
  auto frm = std::make_unique<TfrmMain>(dialogs);
  frm->Show();
  Drain();
  gdk_window_focus(frm->Window()->window, GDK_CURRENT_TIME);
  for (int i = 0; i < 50 && !gtk_window_is_active(GTK_WINDOW(frm->Window())); ++i) {
    g_usleep(10000);
    Drain();
  }
  frm->frmSplash().Hide();
  Drain();
  TMachine& m = TfrmMainProbe::Machine(*frm);
  TSession& session = TfrmMainProbe::Session(*frm);

  // A 1,000-rule program with 100 states and 50 symbols, as a load leaves the machine.
  std::vector<TRule> rules;
  for (int i = 0; i < 1000; ++i)
    rules.push_back({Numbered("q", i % 100), Numbered("s", i % 50), Numbered("q", (i + 1) % 100),
                     Numbered("s", (i + 7) % 50), i % 2 == 0 ? ">" : "<"});
  for (const TRule& r : rules) {
    m.AddState(r.CurState);
    m.AddSymbol(r.ReadSym);
  }
  TChange change = TfrmMainProbe::TypeProgram(*frm, rules);
  change.Lists = true;
  auto t = TClock::now();
  TfrmMainProbe::Refresh(*frm, change);
  Drain();
  std::printf("ShowProgram of 1,000 rules and both refreshes: %.1f ms (%d rows)\n", MsSince(t),
              TfrmMainProbe::ProgramRows(*frm));

  // A strip whose content reaches index 99,998.
  session.EnsureStripCells(TapeLength);
  for (int i = 0; i < 20; ++i) session.TypeStripText(i, "1");
  session.TypeStripText(TapeLength - 1, "0");
  const double before = ResidentMb();
  t = TClock::now();
  TfrmMainProbe::Refresh(*frm, {.Input = true});
  Drain();
  std::printf("ShowInput reaching index 99,998: %.1f ms, %+.1f MB resident (%d cells)\n",
              MsSince(t), ResidentMb() - before, TfrmMainProbe::InputCellCount(*frm));

  TCellSurface& strip = TfrmMainProbe::InputCells(*frm);
  TCellSurface& grid = TfrmMainProbe::ProgramCells(*frm);
  double worst = 0;
  for (int i = 0; i < 5; ++i) {
    const double s = LeaveEdited(strip, 3, 4, Numbered("n", i));
    const double g = LeaveEdited(grid, 5 * 3, 5 * 3 + 1, Numbered("z", i));
    std::printf("leaving an edited strip cell: %.1f ms; grid state cell: %.1f ms\n", s, g);
    worst = std::max({worst, s, g});
  }
  std::printf("worst leave with %d rows and %d cells: %.1f ms\n", TfrmMainProbe::ProgramRows(*frm),
              TfrmMainProbe::InputCellCount(*frm), worst);
  frm.reset();
  Application().SetDialogs(nullptr);
  return 0;
}
