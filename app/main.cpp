// Process start: the application title, then the main window, the about
// dialog and the options dialog, in that order.
#include <QApplication>
#include <QFont>

#include "app/about_dialog.h"
#include "app/desktop_actions.h"
#include "app/main_window.h"
#include "app/options_dialog.h"
#include "app/quit_on_signal.h"
#include "app/user_dialogs.h"
#include "settings/web_site.h"

int main(int argc, char** argv) {
  app::KeepSignalsFromSdl();
  QApplication app(argc, argv);
  QApplication::setApplicationName(kAppTitle);
  QApplication::setApplicationDisplayName(kAppTitle);
  QApplication::setApplicationVersion("15.7.0.0");
  // The window's designed font; Chinese captions come from the CJK font.
  QFont::insertSubstitutions("MS Sans Serif", {"WenQuanYi Micro Hei", "Noto Sans CJK SC"});
  QFont font("MS Sans Serif");
  font.setPixelSize(12);
  QApplication::setFont(font);

  app::TQtUserDialogs dialogs;
  app::TDesktopActions actions;
  const settings::AppPaths paths = settings::AppPaths::ForExecutable();
  TForm1 form1(paths, dialogs, actions);
  settings::IniFile ini(paths.iniFile);
  TForm2 form2(QString::fromStdString(settings::WebSiteBase(&ini)),
               [&actions](const QUrl& url) { actions.OpenUrl(url.toString().toStdString()); }, &form1);
  form1.SetAboutDialog(&form2);
  app::TForm5 form5(ini, dialogs, [&form1](bool on) { form1.Engine().SetPreview(on); }, &form1);
  form1.SetOptionsDialog(&form5);
  app::CloseOnTerminationSignals(&form1);
  form1.show();
  return app.exec();
}
