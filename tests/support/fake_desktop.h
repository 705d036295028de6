// Stand-ins for the user's answers and the desktop's services in window
// tests: dialogs answer from a script, messages and requests are recorded.
#pragma once

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/user_dialogs.h"
#include "run/system_actions.h"

class ScriptedDialogs final : public app::TUserDialogs {
 public:
  std::deque<QString> files;          // answers of OpenFile (empty = cancel)
  std::deque<QStringList> fileLists;  // answers of OpenFiles
  std::deque<QString> folders;        // answers of ChooseFolder
  std::deque<bool> answers;           // answers of Question; "是" when none is left
  QStringList titles;                 // every dialog's title, in order
  QStringList starts;                 // where each file dialog and folder chooser opened
  QList<app::FileFilter> lastFilters;
  struct Message {
    QString kind, title, text;
  };
  std::vector<Message> messages;
  std::vector<Message> questions;  // kept apart: answering one is no message to the user
  // Runs while an information box is "open": a real box takes the focus,
  // which tests stand in for here.
  std::function<void()> whileInformationOpen;

  QString OpenFile(QWidget*, const QString& title, const QList<app::FileFilter>& f,
                   const QString& start) override {
    titles << title;
    starts << start;
    lastFilters = f;
    return Take(files);
  }
  QStringList OpenFiles(QWidget*, const QString& title, const QList<app::FileFilter>& f,
                        const QString& start) override {
    titles << title;
    starts << start;
    lastFilters = f;
    if (fileLists.empty()) return {};
    QStringList l = fileLists.front();
    fileLists.pop_front();
    return l;
  }
  QString ChooseFolder(QWidget*, const QString& title, const QString& start) override {
    titles << title;
    starts << start;
    return Take(folders);
  }
  void Information(QWidget*, const QString& title, const QString& text) override {
    messages.push_back({"information", title, text});
    if (whileInformationOpen) whileInformationOpen();
  }
  bool Question(QWidget*, const QString& title, const QString& text) override {
    questions.push_back({"question", title, text});
    if (answers.empty()) return true;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void Warning(QWidget*, const QString& caption, const QString& text) override {
    messages.push_back({"warning", caption, text});
  }

 private:
  static QString Take(std::deque<QString>& q) {
    if (q.empty()) return {};
    QString s = q.front();
    q.pop_front();
    return s;
  }
};

class RecordingActions final : public run::TSystemActions {
 public:
  std::vector<std::string> requests;  // "open-folder <path>", "power-off", ...
  std::vector<run::Notice> notices;             // kept apart from the requests above
  std::vector<std::optional<double>> progress;  // launcher progress, in order
  bool mayPowerOff = true;
  bool openFails = false;  // the desktop cannot open folders or pages
  void OpenFolder(const std::string& folder, Failed failed) override {
    requests.push_back("open-folder " + folder);
    if (openFails && failed) failed();
  }
  void OpenUrl(const std::string& url, Failed failed) override {
    requests.push_back("open-url " + url);
    if (openFails && failed) failed();
  }
  bool MayPowerOff() override { return mayPowerOff; }
  bool PowerOff() override {
    requests.push_back("power-off");
    return false;
  }
  void PlaySound(const std::string& wav) override { requests.push_back("play-sound " + wav); }
  void Notify(const run::Notice& notice) override { notices.push_back(notice); }
  void ShowProgress(std::optional<double> fraction) override { progress.push_back(fraction); }
};
