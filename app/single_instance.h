// One window per user session. The first start owns the name
// com.quorvane.Quorvane on the session bus and serves
// org.freedesktop.Application at /com/quorvane/Quorvane; a later start hands
// its files to it (Open, as file URIs) or only brings it to the front
// (Activate), and ends. Without a session bus every start runs on its own.
// Lives on the user-interface thread; the requests arrive there as signals.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

namespace app {

class TSingleInstance final : public QObject {
  Q_OBJECT
 public:
  enum class Role {
    First,       // this start serves the session
    HandedOver,  // the running window took the request: this start ends
    Alone,       // no bus, or the running window did not answer: runs on its own
  };

  explicit TSingleInstance(QDBusConnection bus, QObject* parent = nullptr);
  ~TSingleInstance() override;

  // Becomes the first start, or hands paths (absolute; empty: only bring the
  // running window to the front) to the one that is.
  Role Start(const QStringList& paths);

 signals:
  // Another start asked to add these files and folders.
  void OpenRequested(const QStringList& paths);
  // Another start asked for the window, with or without files.
  void ActivateRequested();

 private:
  QDBusConnection bus_;
  bool registered_ = false;
};

// The command line's files and folders as absolute paths: plain paths are
// taken relative to cwd, file: URIs are turned into paths, "--" ends the
// options. Options (other arguments starting with "-") and URIs of other
// schemes go into `ignored`, paths that name nothing into `missing`.
QStringList PathsFromArguments(const QStringList& args, const QString& cwd, QStringList* ignored,
                               QStringList* missing);

}  // namespace app
