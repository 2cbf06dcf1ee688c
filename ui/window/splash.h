// The splash window: the program's picture and its version, shown at start-up and by
// "Informazioni", hidden again by the main window's splash timer.
#pragma once

#include "ui/toolkit/controls.h"
#include "ui/toolkit/form.h"
#include "ui/toolkit/image.h"

namespace nastro::ui {

class TfrmSplash : public TForm {
 public:
  TfrmSplash();
  ~TfrmSplash() override;

  TImage imgSplash;
  TLabel lblVersione;
};

}  // namespace nastro::ui
