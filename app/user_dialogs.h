// The dialogs and message boxes the window asks the user through. Tests put
// a recorder in their place, so that they add files and read messages
// without a person.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace app {

// One entry of a file dialog's type list: the text shown and its patterns.
struct FileFilter {
  QString text;
  QStringList patterns;  // "*.avi", matched regardless of letter case
};

class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;
  // Open at start (the dialog's own choice when it is empty); empty when
  // cancelled.
  virtual QString OpenFile(QWidget* parent, const QString& title, const QList<FileFilter>& filters,
                           const QString& start) = 0;
  virtual QStringList OpenFiles(QWidget* parent, const QString& title, const QList<FileFilter>& filters,
                                const QString& start) = 0;
  // Opens at start (or the top level when it is empty); empty when cancelled.
  virtual QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) = 0;
  // Information box: information icon, one OK button. Waits for the user.
  virtual void Information(QWidget* parent, const QString& title, const QString& text) = 0;
  // Question box: question icon, buttons "是" and "否" ("否" the default).
  // True for "是"; a closed box answers "否".
  virtual bool Question(QWidget* parent, const QString& title, const QString& text) = 0;
  // Warning box: exclamation icon, one OK button. Returns at once, so that
  // whatever reported the failure goes on.
  virtual void Warning(QWidget* parent, const QString& caption, const QString& text) = 0;
};

// The real dialogs: Qt's own (never the desktop's native ones), so that they
// are Chinese and wear the window's look on any desktop. A folder chooser
// without a start opens at the computer's top level.
class TQtUserDialogs final : public TUserDialogs {
 public:
  // From now on nothing is shown: choices come back cancelled, messages are
  // dropped. For a program that is ending.
  void Silence() { silent_ = true; }

  QString OpenFile(QWidget* parent, const QString& title, const QList<FileFilter>& filters,
                   const QString& start) override;
  QStringList OpenFiles(QWidget* parent, const QString& title, const QList<FileFilter>& filters,
                        const QString& start) override;
  // Silenced: "是", so that an ending program is not held up.
  bool Question(QWidget* parent, const QString& title, const QString& text) override;
  QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) override;
  void Information(QWidget* parent, const QString& title, const QString& text) override;
  void Warning(QWidget* parent, const QString& caption, const QString& text) override;

 private:
  bool silent_ = false;
};

// The information texts when the desktop could not open what the user asked
// for: they carry the path or address, so that it can be opened by hand.
QString CannotOpenFolderText(const QString& folder);
QString CannotOpenPageText(const QString& url);

// A pattern such as "*.avi" as a glob that matches any letter case ("*.[aA][vV][iI]").
QString CaseFreePattern(const QString& pattern);

}  // namespace app
