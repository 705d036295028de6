// The main window: skins, help and about.
#include "app/main_window.h"

#include "app/about_dialog.h"
#include "app/skin_dialog.h"
#include "app/window_look.h"
#include "settings/skin_setting.h"
#include "settings/web_site.h"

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

// 写入皮肤ini
void TForm1::Button4Click() {
  try {
    settings::WriteStoredSkin(ini_);
  } catch (const settings::IniWriteError& e) {
    ShowWriteError(e);
  }
}

// 软件皮肤: choose a skin; the index in force is written whatever the answer.
void TForm1::N23Click() {
  try {
    settings::ChooseSkin(ini_, [this](int current) { return TbsSelectSkinDialog::Ask(this, current); });
  } catch (const settings::IniWriteError& e) {
    ShowWriteError(e);
  }
}

void TForm1::N15Click() {
  OpenUrlAsked(QString::fromStdString(settings::HelpPageUrl(settings::WebSiteBase(&ini_))));
}

void TForm1::N19Click() {
  OpenUrlAsked(QString::fromStdString(settings::HomePageUrl(settings::WebSiteBase(&ini_))));
}

void TForm1::N5Click() {
  if (form2_) form2_->exec();
}
