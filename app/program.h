// The window program from start to end. In this order: the application and
// its names, Qt's Chinese translation and the zh_CN locale (before any
// window), the quit signals, then either the hand-over of the command line's
// files to a window that already runs (and the end of this start), or the
// windows (main window, about dialog, options dialog) with those files
// joining the queue.
#pragma once

#include <QApplication>
#include <memory>
#include <optional>

#include "app/about_dialog.h"
#include "app/desktop_actions.h"
#include "app/main_window.h"
#include "app/options_dialog.h"
#include "app/quit_signals.h"
#include "app/single_instance.h"
#include "app/user_dialogs.h"

namespace app {

// Names, fonts, native dialogs off, translation and locale. Before any window.
void SetUpApplication();

// Installs Qt's own Chinese translation (qtbase_zh_CN) and makes zh_CN the
// default locale; false (and a line on stderr) when the translation is missing.
bool InstallChineseQt();

class TProgram {
 public:
  // `paths` replaces the places of the running executable (tests).
  TProgram(int& argc, char** argv, std::optional<settings::AppPaths> paths = std::nullopt);
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  // Runs until the main window closes; 0 at once when the files went to a
  // running window.
  int Exec();
  // The main window; null when this start handed its files over.
  TForm1* MainWindow() { return form1_.get(); }
  // The signal that ended the program, 0 when none did.
  int QuitSignal() const { return quit_ ? quit_->Received() : 0; }

 private:
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<TQuitSignals> quit_;
  std::unique_ptr<TSingleInstance> instance_;
  TQtUserDialogs dialogs_;
  std::unique_ptr<TDesktopActions> actions_;
  std::unique_ptr<TForm1> form1_;
  std::unique_ptr<settings::IniFile> ini_;
  std::unique_ptr<TForm2> form2_;
  std::unique_ptr<TForm5> form5_;
};

}  // namespace app
