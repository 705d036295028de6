/*
 * Builds the application object first, then sets names, font, dialogs and translation. It hands
 * the command line's files to an already running window when there is one, and otherwise creates
 * the main window and the about and options dialogs and connects them to the single-instance and
 * quit signals. TProgram owns every piece through unique_ptr, so whether form1_ exists afterwards
 * tells Exec whether to run the event loop.
 */
#include "app/program.h"

#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <iostream>

#include "settings/web_site.h"

namespace app {

bool InstallChineseQt() {
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  static QPointer<QTranslator> translator;  // goes with the application that owns it
  // A second call while the application lives keeps the installed translator; only the locale is
  // set again.
  if (translator) return true;
  auto* t = new QTranslator(QCoreApplication::instance());
  if (!t->load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    std::cerr << "quorvane: Qt's Chinese translation (qtbase_zh_CN.qm) is missing; "
                 "standard dialogs stay in English\n";
    return false;
  }
  QCoreApplication::installTranslator(t);
  translator = t;
  return true;
}

void SetUpApplication() {
  // No display name: Qt would append it to every window's caption.
  QApplication::setApplicationName(kProgramName);
  QApplication::setApplicationVersion("15.7.0.0");
  QGuiApplication::setDesktopFileName(kAppId);
  // Qt's own file and message dialogs are used instead of the platform's.
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  // The window's designed font; Chinese captions come from the CJK font.
  QFont::insertSubstitutions("MS Sans Serif", {"WenQuanYi Micro Hei", "Noto Sans CJK SC"});
  QFont font("MS Sans Serif");
  font.setPixelSize(12);
  QApplication::setFont(font);
  InstallChineseQt();
}

TProgram::TProgram(int& argc, char** argv, std::optional<settings::AppPaths> paths)
    : app_(std::make_unique<QApplication>(argc, argv)) {
  SetUpApplication();
  quit_ = std::make_unique<TQuitSignals>();

  QStringList ignored, missing;
  // The first argument is the program itself; the rest go with the current folder, and the
  // unusable ones are reported on stderr.
  const QStringList files =
      PathsFromArguments(QApplication::arguments().mid(1), QDir::currentPath(), &ignored, &missing);
  for (const QString& a : ignored) std::cerr << "quorvane: ignored: " << a.toStdString() << "\n";
  for (const QString& a : missing)
    std::cerr << "quorvane: no such file or folder: " << a.toStdString() << "\n";

  instance_ = std::make_unique<TSingleInstance>(QDBusConnection::sessionBus());
  // Handed over: the window objects stay null and Exec returns 0 at once.
  if (instance_->Start(files) == TSingleInstance::Role::HandedOver) return;

  const settings::AppPaths where = paths ? *paths : settings::AppPaths::ForExecutable();
  actions_ = std::make_unique<TDesktopActions>();
  form1_ = std::make_unique<TForm1>(where, dialogs_, *actions_);
  ini_ = std::make_unique<settings::IniFile>(where.iniFile);
  TForm1* form1 = form1_.get();
  form2_ = std::make_unique<TForm2>(
      QString::fromStdString(settings::WebSiteBase(ini_.get())),
      [this](const QUrl& url) {
        // When the page cannot be opened, the message appears over the about dialog.
        actions_->OpenUrl(url.toString().toStdString(), [this, url] {
          dialogs_.Information(form2_.get(), "提示", CannotOpenPageText(url.toString()));
        });
      },
      form1);
  form1->SetAboutDialog(form2_.get());
  form5_ = std::make_unique<TForm5>(*ini_, dialogs_,
                                    [form1](bool on) { form1->Engine().SetPreview(on); }, form1);
  form1->SetOptionsDialog(form5_.get());

  QObject::connect(instance_.get(), &TSingleInstance::OpenRequested, form1, &TForm1::OpenPaths);
  QObject::connect(instance_.get(), &TSingleInstance::ActivateRequested, form1, &TForm1::BringToFront);
  QObject::connect(quit_.get(), &TQuitSignals::QuitRequested, form1, [this, form1] {
    dialogs_.Silence();
    form1->CloseForSignal();
  });
  form1->show();
  if (!files.isEmpty()) form1->OpenPaths(files);
}

TProgram::~TProgram() {
  // The dialogs are children of the main window's object tree in Qt's eyes:
  // they go first, while it still exists.
  form5_.reset();
  form2_.reset();
  // Resetting form1_ here also ends the main window before ini_, which declaration order would
  // otherwise destroy first.
  form1_.reset();
}

int TProgram::Exec() { return form1_ ? QApplication::exec() : 0; }

}  // namespace app
