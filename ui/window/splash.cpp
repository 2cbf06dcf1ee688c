/*
 * Builds a borderless, centred, always-on-top window with no taskbar button, showing the embedded
 * splash picture at its own size and a version label at a fixed spot.
 */
#include "ui/window/splash.h"

#include <string>

#include "nastro_version.h"
#include "resources/resources.h"

namespace nastro::ui {

TfrmSplash::TfrmSplash() : TForm(639, 478), imgSplash(*this), lblVersione(*this) {
  SetCaption("Nastro");
  SetBorderless();
  SetStayOnTop();
  SetShowInTaskBar(false);
  SetCentred();
  const TEmbeddedFile picture = SplashPng();
  imgSplash.LoadPng(picture.Data, picture.Size);
  // The bounds come from the canvas the picture was loaded into, so LoadPng must run first.
  imgSplash.SetBounds(0, 0, imgSplash.Canvas().Width(), imgSplash.Canvas().Height());
  lblVersione.SetBounds(484, 144, 51, 15);
  lblVersione.SetCaption(std::string("ver. ") + kVersion);
}

TfrmSplash::~TfrmSplash() {
  DestroyHandle();
}

}  // namespace nastro::ui
