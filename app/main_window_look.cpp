// The main window: skins, help and about.
#include "app/main_window.h"

#include "app/window_look.h"
#include "settings/skin_setting.h"

// 读入皮肤ini: the controls get their pictures and the fixed look, then the
// stored skin is read and applied (the program always ends up with a look).
void TForm1::Button3Click() {
  look::DressMainWindow(this);
  try {
    settings::ReadStoredSkin(ini_);
  } catch (const settings::IniWriteError& e) {
    ShowWriteError(e);
  }
}
