// SIGTERM, SIGINT and SIGHUP ask the window program to end: the signal
// handler only writes the signal's number into a pipe, and the
// user-interface thread reads it and raises QuitRequested, so that the
// program closes through its usual close sequence at any time. One object
// per process; the handlers return to the default when it goes.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace app {

class TQuitSignals final : public QObject {
  Q_OBJECT
 public:
  explicit TQuitSignals(QObject* parent = nullptr);
  ~TQuitSignals() override;

  // The first signal that asked to quit, 0 while none has.
  int Received() const { return received_; }

 signals:
  // Raised once, for the first signal.
  void QuitRequested(int signal);

 private:
  void Read();
  QSocketNotifier* notifier_ = nullptr;
  int received_ = 0;
};

// The exit of a process that a quit signal ended: the signal's default action
// (a parent sees it killed by that signal), else status.
[[noreturn]] void ExitAfter(int status, int signal);

}  // namespace app
