/*
 * Keeps one window per session over the D-Bus session bus. The constructor exports an adaptor
 * object before any name is claimed, and Start then tries to own the application name without
 * queuing. If the name is already taken, Start calls the owner's Open or Activate and reports
 * whether it answered. Requests reaching the owner's adaptor come out as the OpenRequested and
 * ActivateRequested signals.
 */
#include "app/single_instance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app/identity.h"

namespace app {
namespace {

const char* const kInterface = "org.freedesktop.Application";

// The running window's side of org.freedesktop.Application.
class TApplicationAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

 public:
  TApplicationAdaptor(QObject* host, TSingleInstance* owner)
      : QDBusAbstractAdaptor(host), owner_(owner) {}

 public slots:
  void Activate(const QVariantMap&) { emit owner_->ActivateRequested(); }
  // Only local file URIs become paths; others are dropped, and the window is still asked to the
  // front when none remain.
  void Open(const QStringList& uris, const QVariantMap&) {
    QStringList paths;
    for (const QString& uri : uris)
      if (const QUrl url(uri); url.isLocalFile()) paths << url.toLocalFile();
    if (!paths.isEmpty()) emit owner_->OpenRequested(paths);
    emit owner_->ActivateRequested();
  }
  void ActivateAction(const QString&, const QVariantList&, const QVariantMap&) {
    emit owner_->ActivateRequested();
  }

 private:
  TSingleInstance* owner_;
};

}  // namespace

TSingleInstance::TSingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  // The adaptor is on its own object, exported before the name is taken, so
  // that a request arriving right after finds it.
  auto* host = new QObject(this);
  new TApplicationAdaptor(host, this);
  if (bus_.isConnected())
    registered_ = bus_.registerObject(kObjectPath, host, QDBusConnection::ExportAdaptors);
}

TSingleInstance::~TSingleInstance() {
  if (!bus_.isConnected()) return;
  bus_.unregisterObject(kObjectPath);
  if (registered_) bus_.unregisterService(kAppId);
}

TSingleInstance::Role TSingleInstance::Start(const QStringList& paths) {
  // Without a bus or an exported object there is nothing to serve or call.
  if (!bus_.isConnected() || !registered_) return Role::Alone;
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken =
      bus_.interface()->registerService(kAppId, QDBusConnectionInterface::DontQueueService,
                                        QDBusConnectionInterface::DontAllowReplacement);
  if (taken.isValid() && taken.value() == QDBusConnectionInterface::ServiceRegistered)
    return Role::First;
  // The name went elsewhere, so the object is withdrawn, and the destructor will not release a
  // name it never held.
  bus_.unregisterObject(kObjectPath);
  registered_ = false;
  if (!taken.isValid()) return Role::Alone;  // the bus refused the name: run without it

  QDBusMessage call;
  if (paths.isEmpty()) {
    call = QDBusMessage::createMethodCall(kAppId, kObjectPath, kInterface, "Activate");
    call << QVariantMap();
  } else {
    QStringList uris;
    for (const QString& p : paths) uris << QUrl::fromLocalFile(p).toString(QUrl::FullyEncoded);
    call = QDBusMessage::createMethodCall(kAppId, kObjectPath, kInterface, "Open");
    call << uris << QVariantMap();
  }
  // The call blocks for up to 10 seconds, and an error or timeout reply means this start runs
  // alone.
  const QDBusMessage reply = bus_.call(call, QDBus::Block, 10000);
  return reply.type() == QDBusMessage::ReplyMessage ? Role::HandedOver : Role::Alone;
}

// An argument counts as an option only before "--". With cwd /home/u, "-v" is ignored, but "-- -v"
// gives /home/u/-v if that exists.
QStringList PathsFromArguments(const QStringList& args, const QString& cwd, QStringList* ignored,
                               QStringList* missing) {
  QStringList paths;
  bool options = true;
  const QDir base(cwd);
  for (const QString& arg : args) {
    if (options && arg == "--") {
      options = false;
      continue;
    }
    QString path;
    if (options && arg.startsWith('-')) {
      if (ignored) *ignored << arg;
      continue;
    }
    // A file: prefix is matched in any case, and other text containing :// is ignored. cleanPath
    // turns a/../b.mp3 into /home/u/b.mp3, and missing paths are reported as typed.
    if (const QUrl url(arg); arg.startsWith("file:", Qt::CaseInsensitive) && url.isLocalFile()) {
      path = url.toLocalFile();
    } else if (arg.contains("://")) {
      if (ignored) *ignored << arg;
      continue;
    } else {
      path = base.absoluteFilePath(arg);
    }
    path = QDir::cleanPath(path);
    if (!QFileInfo::exists(path)) {
      if (missing) *missing << arg;
      continue;
    }
    paths << path;
  }
  return paths;
}

}  // namespace app

#include "single_instance.moc"
