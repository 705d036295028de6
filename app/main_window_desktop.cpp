// The main window on the desktop: files handed over by the command line or a
// later start, coming to the front, quit signals, the end of a batch told
// while the window is behind others, and openings the user asked for.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <utility>

#include "app/main_window.h"

void TForm1::OpenPaths(const QStringList& paths) {
  openedPaths_ += paths;
  QTimer::singleShot(0, this, &TForm1::TakeOpenedPaths);
}

// A batch keeps them until its end (BatchEnded calls again); a dialog or menu
// until it closes, which no signal tells: a short wait, then a new look.
void TForm1::TakeOpenedPaths() {
  if (openedPaths_.isEmpty() || takingOpened_ || !bsSkinMenuSpeedButton1->isEnabled()) return;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
    QTimer::singleShot(250, this, &TForm1::TakeOpenedPaths);
    return;
  }
  const QStringList paths = std::exchange(openedPaths_, {});
  takingOpened_ = true;
  AddDroppedPaths(paths);
  takingOpened_ = false;
  if (!openedPaths_.isEmpty()) QTimer::singleShot(0, this, &TForm1::TakeOpenedPaths);
}

void TForm1::BringToFront() {
  if (isMinimized())
    showNormal();
  else
    show();
  raise();
  activateWindow();
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
    modal->raise();
    modal->activateWindow();
  }
}

void TForm1::CloseForSignal() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible()) w->close();
  closingForSignal_ = true;
  close();
  QCoreApplication::exit(0);
}

void TForm1::NoticeBatchEnd() {
  actions_.ShowProgress(std::nullopt);
  if (isActiveWindow()) return;
  QPointer<TForm1> self(this);
  const QString folder = Video_OutPut_Folder_Edit->text();
  actions_.Notify(batch_.EndNotice([self, folder] {
    if (self) self->OpenFolderAsked(folder);
  }));
}

void TForm1::OpenFolderAsked(const QString& folder) {
  QPointer<TForm1> self(this);
  actions_.OpenFolder(folder.toStdString(), [self, folder] {
    if (self) self->dialogs_.Information(self, "提示", app::CannotOpenFolderText(folder));
  });
}

void TForm1::OpenUrlAsked(const QString& url) {
  QPointer<TForm1> self(this);
  actions_.OpenUrl(url.toStdString(), [self, url] {
    if (self) self->dialogs_.Information(self, "提示", app::CannotOpenPageText(url));
  });
}
