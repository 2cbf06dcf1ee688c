// The simulator's window program. It takes no arguments of its own (GTK's are accepted).
#include <gtk/gtk.h>

#include "ui/toolkit/application.h"
#include "ui/toolkit/dialogs.h"
#include "ui/window/main_window.h"

int main(int argc, char** argv) {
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
