// "Storia" of the five-state busy beaver (47,176,870 steps) from the history the run kept: the
// rows (TraceHistory), the picture of a window-sized view (PaintStoria) and the PNG, each timed
// (best and median of five), with the history's and the rows' bytes and the peak memory.
// Usage: measure_storia [PROGRAM.mdt]
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/run.h"
#include "core/trace.h"
#include "files/program.h"
#include "picture/storia.h"

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Peak resident memory of the process, in MB.
double PeakMb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key)
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
  return 0;
}

template <typename F>
void Time(const char* what, F&& f) {
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) {
    const auto start = TClock::now();
    f();
    ms.push_back(MsSince(start));
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s best %8.1f ms   median %8.1f ms\n", what, ms[0], ms[2]);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nastro;
  const std::string program = argc > 1 ? argv[1] : NASTRO_EXAMPLES_DIR "/busy-beaver-5.mdt";
  TMachine m;
  if (!LoadProgram(m, program)) return 2;
  m.ResetTape();
  m.SetCurrentState(m.Rules().front().CurState);
  auto start = TClock::now();
  const TRunResult run = RunMachine(m, {0, true});
  std::printf("run: %lld steps in %.1f ms; history %.1f MB; peak %.1f MB\n",
              static_cast<long long>(run.Steps), MsSince(start), m.HistoryBytes() / 1048576.0,
              PeakMb());
  TTrace trace;
  Time("rows (TraceHistory, 1000 rows)", [&] { trace = TraceHistory(m); });
  std::printf("rows: %zu x %d columns, %.1f MB; peak %.1f MB\n", trace.Rows(), trace.Columns.Count,
              trace.Cells.size() * 2 / 1048576.0, PeakMb());
  cairo_surface_t* view = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1600, 1000);
  const TStoriaView fit{0, 0, 1600.0 / trace.Columns.Count, 1000.0 / trace.Rows()};
  Time("view 1600 x 1000 (PaintStoria)", [&] { PaintStoria(trace, fit, view); });
  cairo_surface_destroy(view);
  Time("rows + view (the window's Storia)", [&] {
    trace = TraceHistory(m);
    cairo_surface_t* v = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1600, 1000);
    PaintStoria(trace, fit, v);
    cairo_surface_destroy(v);
  });
  Time("PNG file (WriteStoriaPng)", [&] { WriteStoriaPng(trace, "/tmp/measure_storia.png"); });
  std::printf("peak %.1f MB\n", PeakMb());
  return 0;
}
