// Measures the cell surfaces at the sizes the window must handle, in a real window under X:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/measure_cells
// Strip: 99,999 cells in one line, 76 wide every 78 pixels, in a view 804 x 52 (the input strip at
// the window's minimum width). Grid: 1,000 rows of five cells (the last a drop-down list), rows
// every 34 pixels, columns as at the minimum width, in a view 682 x 238 (the program grid).
// Every figure includes handling the events that follow, drawing included.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "measure_support.h"
#include "ui/cells/cell_surface.h"

using nastro::ui::TCellKind;
using nastro::ui::TCellRect;
using nastro::ui::TCellSurface;
using nastro::ui::TItems;

namespace {

using nastro::measure::Drain;
using nastro::measure::MsSince;
using nastro::measure::ResidentMb;
using nastro::measure::TClock;

TItems Symbols(int n, const std::string& prefix) {
  std::vector<std::string> items{""};
  for (int i = 1; i < n; ++i) {
    items.push_back(prefix);
    items.back() += std::to_string(i);
  }
  return std::make_shared<const std::vector<std::string>>(std::move(items));
}

struct TSurface {
  GtkWidget* Scrolled = nullptr;
  GtkWidget* Layout = nullptr;
  std::unique_ptr<TCellSurface> Cells;
};

TSurface MakeSurface(GtkWidget* box, int width, int height, TCellSurface::TCallbacks cb) {
  TSurface s;
  s.Scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s.Scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  s.Layout = gtk_layout_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(s.Scrolled), s.Layout);
  gtk_widget_set_size_request(s.Scrolled, width, height);
  gtk_box_pack_start(GTK_BOX(box), s.Scrolled, FALSE, FALSE, 4);
  s.Cells = std::make_unique<TCellSurface>(s.Scrolled, s.Layout, std::move(cb), 12);
  return s;
}

// Scrolls from the first cells to the last in steps of one view, each step drawn.
void ScrollAcross(const char* name, TCellSurface& cells, bool horizontal) {
  const TCellRect view = cells.View();
  const int page = horizontal ? view.Width : view.Height;
  int steps = 0;
  const auto start = TClock::now();
  for (;;) {
    const TCellRect before = cells.View();
    if (horizontal) {
      cells.ScrollBy(-page, 0);
    } else {
      cells.ScrollBy(0, -page);
    }
    Drain();
    const TCellRect after = cells.View();
    if (after.Left == before.Left && after.Top == before.Top) break;
    ++steps;
  }
  const double ms = MsSince(start);
  std::printf("%-6s scroll across, %d steps of one view: %.0f ms (%.2f ms a step), %d widgets\n",
              name, steps, ms, ms / steps, cells.BoundCount());
  const auto back = TClock::now();
  cells.ScrollBy(1 << 30, 1 << 30);
  Drain();
  std::printf("%-6s jump back to the first cells: %.2f ms\n", name, MsSince(back));
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);

  constexpr int StripCells = 99999;
  constexpr int GridRows = 1000;
  constexpr int C = 128;  // grid column width at the window's minimum width
  const int lefts[5] = {2, 2 + C + 2, 2 + 2 * C + 12, 2 + 3 * C + 14, 2 + 4 * C + 24};

  TCellSurface::TCallbacks gridCb;
  gridCb.Geometry = [&lefts](int i) { return TCellRect{lefts[i % 5], 2 + 34 * (i / 5), C, 32}; };
  gridCb.Kind = [](int i) { return i % 5 == 4 ? TCellKind::List : TCellKind::Editable; };
  gridCb.OnMouseWheel = [](int, int, bool& handled) { handled = true; };
  TSurface grid = MakeSurface(box, 682, 238, gridCb);

  TCellSurface::TCallbacks stripCb;
  stripCb.Geometry = [](int i) { return TCellRect{2 + 78 * i, 2, 76, 32}; };
  TSurface strip = MakeSurface(box, 804, 52, stripCb);

  // The window as it starts: ten grid rows and 31 strip cells, every list holding one entry.
  const TItems moves =
      std::make_shared<const std::vector<std::string>>(std::vector<std::string>{">", "<", "-"});
  TItems states = Symbols(1, "q");
  TItems symbols = Symbols(1, "s");
  auto fillGridRow = [&](int r) {
    for (int k = 0; k < 5; ++k) {
      grid.Cells->SetItems(5 * r + k, k == 4 ? moves : (k % 2 == 0 ? states : symbols));
    }
  };
  grid.Cells->SetCount(50);
  for (int r = 0; r < 10; ++r) fillGridRow(r);
  grid.Cells->SetContentSize(682 - 20, 2 + 34 * 10);
  strip.Cells->SetCount(31);
  for (int i = 0; i < 31; ++i) strip.Cells->SetItems(i, symbols);
  strip.Cells->SetContentSize(2 + 78 * 31, 36);
  const auto shown = TClock::now();
  gtk_widget_show_all(window);
  Drain();
  std::printf("start   show the window, 10 rows and 31 cells: %.1f ms, %d + %d widgets\n",
              MsSince(shown), grid.Cells->BoundCount(), strip.Cells->BoundCount());

  // The strip grows cell by cell, as a tape reaching index 99,998 is shown.
  symbols = Symbols(3, "s");
  double before = ResidentMb();
  auto start = TClock::now();
  for (int c = 0; c < StripCells; ++c) {
    strip.Cells->SetCount(c + 1);
    strip.Cells->SetItems(c, symbols);
    strip.Cells->SetText(c, c % 7 == 0 ? "s1" : "");
  }
  const double modelMs = MsSince(start);
  strip.Cells->SetContentSize(2 + 78 * StripCells, 36);
  strip.Cells->Relayout();
  Drain();
  std::printf(
      "strip  SetCount+SetItems+SetText of 99,999 cells, one by one: %.1f ms (model %.1f ms), "
      "%+.1f MB\n",
      MsSince(start), modelMs, ResidentMb() - before);

  before = ResidentMb();
  start = TClock::now();
  grid.Cells->SetCount(5 * GridRows);
  for (int r = 0; r < GridRows; ++r) {
    fillGridRow(r);
    const std::string n = std::to_string(r);
    const char* texts[5] = {"q", "1", "q", "0", ">"};
    for (int k = 0; k < 5; ++k) grid.Cells->SetText(5 * r + k, k == 4 ? texts[k] : texts[k] + n);
  }
  grid.Cells->SetContentSize(682 - 20, 2 + 34 * GridRows);
  grid.Cells->Relayout();
  Drain();
  std::printf("grid   SetCount+SetItems+SetText of 1,000 rows: %.1f ms, %+.1f MB\n", MsSince(start),
              ResidentMb() - before);

  // Leaving an edited cell refreshes every drop-down to the new known lists.
  for (int round = 0; round < 3; ++round) {
    states = Symbols(50, std::string(1, static_cast<char>('a' + round)));
    symbols = Symbols(50, std::string(1, static_cast<char>('A' + round)));
    start = TClock::now();
    for (int r = 0; r < GridRows; ++r) fillGridRow(r);
    const double gridMs = MsSince(start);
    for (int c = 0; c < StripCells; ++c) strip.Cells->SetItems(c, symbols);
    Drain();
    std::printf("both   refresh every drop-down to new 50-entry lists: %.2f ms (grid %.2f ms)\n",
                MsSince(start), gridMs);
  }
  // What opening a drop-down costs after a refresh: its list is filled then.
  GtkComboBox* first = GTK_COMBO_BOX(strip.Cells->WidgetOf(0));
  start = TClock::now();
  gtk_combo_box_popup(first);
  Drain();
  std::printf("strip  open one drop-down after a refresh: %.2f ms\n", MsSince(start));
  gtk_combo_box_popdown(first);
  Drain();

  ScrollAcross("strip", *strip.Cells, true);
  ScrollAcross("grid", *grid.Cells, false);
  std::printf("total  resident memory: %.1f MB\n", ResidentMb());

  grid.Cells.reset();
  strip.Cells.reset();
  gtk_widget_destroy(window);
  return 0;
}
