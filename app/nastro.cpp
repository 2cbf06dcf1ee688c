// The simulator's window program. Its one argument of its own is "--version" (GTK's are
// accepted).
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "nastro_version.h"
#include "ui/toolkit/application.h"
#include "ui/toolkit/dialogs.h"
#include "ui/window/main_window.h"

int main(int argc, char** argv) {
  // Answered before GTK starts, so that it needs no display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("nastro %s\n", nastro::kVersion);
    return 0;
  }
  gtk_init(&argc, &argv);
  using namespace nastro::ui;
  TGtkDialogs dialogs;
  Application().SetDialogs(&dialogs);
  TfrmMain frmMain(dialogs);  // FormCreate runs here; the hidden splash is made after it
  dialogs.SetParent(frmMain.Window());
  frmMain.Show();  // FormShow: layout, splash, splash timer
  Application().Run();
  return 0;
}
