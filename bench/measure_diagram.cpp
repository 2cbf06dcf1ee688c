// Measures "Diagramma" in the real main window under X:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/measure_diagram
// - a 50-rule program: leaving an edited cell until the new diagram is drawn (target 100 ms);
// - a dense 1,000-rule program (every rule its own pair of states): how long the main window
//   is held when the edit is left, the longest gap between two rounds of its events while the
//   layout runs in the worker's child process, and the time until the diagram is drawn
//   (target 3 s);
// - "Salva immagine" as PNG of that program: the window held by the click, the longest gap
//   between event rounds until the file is written, its pixels;
// - closing the main window while a layout runs: how long the close takes, and whether the
//   layout's process is gone when it returns.
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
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

class TSaveDialogs : public measure::TQuietDialogs {
 public:
  std::optional<std::string> SavePath;
  std::optional<std::string> SaveFile(const ui::TFileDialogOptions&) override { return SavePath; }
};

// The width and height in a PNG's header.
std::pair<unsigned, unsigned> PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string head((std::istreambuf_iterator<char>(in)), {});
  if (head.size() < 24) return {0, 0};
  const auto at = [&](size_t i) {
    return unsigned(static_cast<unsigned char>(head[i])) << 24 |
           unsigned(static_cast<unsigned char>(head[i + 1])) << 16 |
           unsigned(static_cast<unsigned char>(head[i + 2])) << 8 |
           unsigned(static_cast<unsigned char>(head[i + 3]));
  };
  return {at(16), at(20)};
}

// Runs the event loop until done() holds, as the window would; the longest gap between two
// rounds, in ms.
template <class F>
double RunUntil(F done, double limitMs) {
  const auto t = TClock::now();
  auto last = TClock::now();
  double gap = 0;
  while (!done() && MsSince(t) < limitMs) {
    gtk_main_iteration_do(FALSE);
    gap = std::max(gap, MsSince(last));
    last = TClock::now();
    g_usleep(1000);
  }
  return gap;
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
  gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(grid.WidgetOf(2)))), next.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (!measure::InitDisplay(argc, argv)) return 1;
  TSaveDialogs dialogs;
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

  // "Salva immagine" as PNG of the 1,000 dense rules.
  char folder[] = "/tmp/nastro-measure-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  const std::string png = std::string(folder) + "/diagramma.png";
  dialogs.SavePath = png;
  const auto s = TClock::now();
  diagram.btnSaveImage.Click();
  const double clickHeld = MsSince(s);
  const double saveGap = RunUntil([&] { return !diagram.Saving(); }, 60000);
  const double saved = MsSince(s);
  struct stat st {};
  ::stat(png.c_str(), &st);
  const auto [w, h] = PngSize(png);
  std::printf(
      "1,000 dense rules as PNG: click held the window %.1f ms, longest gap between event rounds "
      "%.1f ms, written after %.0f ms: %u x %u pixels, %lld bytes\n",
      clickHeld, saveGap, saved, w, h, static_cast<long long>(st.st_size));
  ::unlink(png.c_str());
  ::rmdir(folder);

  // Closing the main window while a layout runs.
  EditFirstRow(*frm, "q17");
  grid.SetFocus(5);
  Drain();
  const pid_t layout = diagram.LayoutPid();
  const auto c = TClock::now();
  frm.reset();
  const double closing = MsSince(c);
  const bool gone = layout > 0 && ::kill(layout, 0) != 0 && errno == ESRCH;
  std::printf("closing during a layout (process %d): %.1f ms, layout process %s\n",
              static_cast<int>(layout), closing, gone ? "gone" : "STILL THERE");
  return 0;
}
