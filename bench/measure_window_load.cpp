// The window loading a program of many distinct states, (q0,1,q1,1,>), (q1,1,q2,1,>), ...:
// the time from "Carica" until the window has handled every event that follows (it answers
// again), drawing included. Then, for comparison, the old way of filling the initial-state
// box, one append per state, at sizes it survives.
// With a program file given, only that file is loaded, and the window's peak memory follows.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/measure_window_load [FILE.mdt]
#include <gtk/gtk.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "measure_support.h"
#include "ui/toolkit/application.h"
#include "ui/window/main_window.h"

using namespace nastro;
using namespace nastro::ui;
using nastro::measure::Drain;
using nastro::measure::MsSince;
using nastro::measure::TClock;

namespace {

std::string WriteProgram(int states) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("states-" + std::to_string(states) + ".mdt"))
          .string();
  std::ofstream out(path);
  for (int i = 0; i < states; ++i) out << "(q" << i << ",1,q" << i + 1 << ",1,>)\n";
  return path;
}

// A new main window loads `path`: the milliseconds until it answers again.
double LoadInWindow(measure::TQuietDialogs& dialogs, const std::string& path) {
  dialogs.OpenPath = path;
  auto frm = std::make_unique<TfrmMain>(dialogs);
  frm->Show();
  frm->frmSplash().Hide();
  Drain();
  const auto start = TClock::now();
  frm->btnLoadProgram.Click();
  Drain();
  return MsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  measure::TQuietDialogs dialogs;
  dialogs.Answer = IDOK;
  Application().SetDialogs(&dialogs);
  if (argc == 2) {
    const double ms = LoadInWindow(dialogs, argv[1]);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: %.0f ms until the window answers, peak %.1f MB\n", argv[1], ms,
                usage.ru_maxrss / 1024.0);
    Application().SetDialogs(nullptr);
    return 0;
  }
  std::printf("distinct states   load until the window answers (ms)\n");
  for (const int states : {1000, 10000, 100000}) {
    const std::string path = WriteProgram(states);
    std::printf("%15d   %10.0f\n", states, LoadInWindow(dialogs, path));
    std::filesystem::remove(path);
  }
  // The old refill: the box cleared, then one gtk_combo_box_append_text per known state.
  std::printf("old refill of the box, one append per state (ms)\n");
  for (const int states : {1000, 5000}) {
    GtkWidget* box = gtk_combo_box_entry_new_text();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show_all(window);
    Drain();
    const auto start = TClock::now();
    for (int i = 0; i < states; ++i)
      gtk_combo_box_append_text(GTK_COMBO_BOX(box), ("q" + std::to_string(i)).c_str());
    Drain();
    std::printf("%15d   %10.0f\n", states, MsSince(start));
    gtk_widget_destroy(window);
  }
  Application().SetDialogs(nullptr);
  return 0;
}
