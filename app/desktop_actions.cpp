/*
 * Carries out the program's system actions on a freedesktop desktop. Open runs xdg-open in a child
 * QProcess, and a failure to start or a non-zero exit calls the caller's Failed callback. Power
 * queries and power-off ask logind on the system bus afresh each time. Notify sends asynchronously
 * on the session bus; when the reply brings an id and the notice has an action, the action is
 * stored under that id. NotificationAction runs that stored action, and NotificationClosed drops
 * it. ShowProgress broadcasts a launcher-entry signal.
 */
#include "app/desktop_actions.h"

#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "app/identity.h"

namespace app {
namespace {

// The notifications service name is also its interface name, which is why kNotifications is passed
// twice in each call and subscription below.
const char* const kNotifications = "org.freedesktop.Notifications";
const char* const kNotificationsPath = "/org/freedesktop/Notifications";
// The key of the single action button. NotificationAction runs a stored action only when the
// server reports this key.
const char* const kActionKey = "action";

// Returns a new proxy for every call. If it is invalid (no system bus, no logind), MayPowerOff and
// PowerOff return false.
QDBusInterface Login1() {
  return QDBusInterface("org.freedesktop.login1", "/org/freedesktop/login1",
                        "org.freedesktop.login1.Manager", QDBusConnection::systemBus());
}

}  // namespace

// Both subscriptions need a connected session bus. Without one no stored action can ever run, and
// Notify and ShowProgress return early as well.
TDesktopActions::TDesktopActions(QDBusConnection session, QObject* parent)
    : QObject(parent), session_(std::move(session)) {
  if (!session_.isConnected()) return;
  session_.connect(kNotifications, kNotificationsPath, kNotifications, "ActionInvoked", this,
                   SLOT(NotificationAction(uint, QString)));
  session_.connect(kNotifications, kNotificationsPath, kNotifications, "NotificationClosed", this,
                   SLOT(NotificationClosed(uint, uint)));
}

// xdg-open tells by its exit status whether the desktop could open the thing
// (no handler registered, no such file); Qt's own opener only tells whether
// it could start xdg-open. Without xdg-open, Qt's opener is all there is.
void TDesktopActions::Open(const QUrl& url, Failed failed) {
  const QString opener = QStandardPaths::findExecutable("xdg-open");
  if (opener.isEmpty()) {
    if (!QDesktopServices::openUrl(url) && failed) failed();
    return;
  }
  // Parented to this object, and deleted later from its own handlers once it finishes or fails to
  // start.
  auto* process = new QProcess(this);
  process->setProgram(opener);
  // A local file goes as a plain path and anything else as a fully encoded URL, so a file URL for
  // /tmp/a b reaches xdg-open as /tmp/a b.
  process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
  process->setStandardInputFile(QProcess::nullDevice());
  // ForwardedChannels passes xdg-open's output straight to this program's stdout and stderr
  // instead of buffering it.
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError e) {
    // A crash is followed by finished, which reports it there. Only FailedToStart is handled here,
    // and only it gets no finished after it.
    if (e != QProcess::FailedToStart) return;
    if (failed) failed();
    process->deleteLater();
  });
  connect(process, &QProcess::finished, process,
          [process, failed](int code, QProcess::ExitStatus status) {
            // A crash gives CrashExit, which counts as a failure whatever the exit code.
            if (failed && (status != QProcess::NormalExit || code != 0)) failed();
            process->deleteLater();
          });
  process->start();
}

void TDesktopActions::OpenFolder(const std::string& folder, Failed failed) {
  Open(QUrl::fromLocalFile(QString::fromStdString(folder)), std::move(failed));
}

void TDesktopActions::OpenUrl(const std::string& url, Failed failed) {
  Open(QUrl(QString::fromStdString(url)), std::move(failed));
}

bool TDesktopActions::MayPowerOff() {
  QDBusInterface login = Login1();
  if (!login.isValid()) return false;
  const QDBusReply<QString> answer = login.call("CanPowerOff");
  // Only the exact answer "yes" counts; any other answer, or a failed call, gives false.
  return answer.isValid() && answer.value() == "yes";
}

bool TDesktopActions::PowerOff() {
  QDBusInterface login = Login1();
  if (!login.isValid()) return false;
  const QDBusMessage reply = login.call("PowerOff", false);  // not interactive: ask nobody
  // True means only that logind replied without an error message.
  return reply.type() == QDBusMessage::ReplyMessage;
}

void TDesktopActions::PlaySound(const std::string& wavFile) { sound_.Play(wavFile); }

// Asked without waiting: a bus that starts a notification service on demand
// may take its time, and the window must not freeze meanwhile.
void TDesktopActions::Notify(const run::Notice& notice) {
  if (!session_.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kNotifications, kNotificationsPath,
                                                     kNotifications, "Notify");
  QStringList actions;
  // Actions go as a flat list of key and caption pairs. With an empty caption the list stays empty
  // and the notice gets no button.
  if (!notice.actionCaption.empty()) actions << kActionKey << QString::fromStdString(notice.actionCaption);
  const QVariantMap hints{{"desktop-entry", QString(kAppId)}, {"category", "transfer.complete"}};
  // Arguments in the order of the Notify call: app name, replaces-id 0 (a new notice), icon,
  // summary, body, actions, hints, expire timeout -1 (the server's default).
  call << QString(kAppTitle) << uint(0) << QString(kAppId)
       << QString::fromStdString(notice.summary) << QString::fromStdString(notice.body) << actions
       << hints << int(-1);
  // The watcher is parented to this object and deletes itself once the reply has been handled.
  auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, watcher, onAction = notice.onAction] {
            const QDBusPendingReply<uint> reply = *watcher;
            // The reply's uint is the new notification's id. A failed call, or a notice without
            // onAction, stores nothing.
            if (reply.isValid() && onAction) actions_.insert(reply.value(), onAction);
            watcher->deleteLater();
          });
}

void TDesktopActions::NotificationAction(uint id, const QString& key) {
  const auto it = actions_.constFind(id);
  if (it == actions_.constEnd() || key != kActionKey) return;
  // The action is copied out of the hash before it runs, so it stays valid even if running it
  // changes actions_.
  const std::function<void()> action = it.value();
  action();
}

// Every close, whatever its reason, forgets the stored action for that id.
void TDesktopActions::NotificationClosed(uint id, uint) { actions_.remove(id); }

void TDesktopActions::ShowProgress(std::optional<double> fraction) {
  if (!session_.isConnected()) return;
  QDBusMessage update = QDBusMessage::createSignal(QString(kObjectPath) + "/LauncherEntry",
                                                   "com.canonical.Unity.LauncherEntry", "Update");
  // With no fraction the signal carries progress 0 and progress-visible false, hiding the bar. A
  // fraction of 0.25 sends 0.25 with progress-visible true.
  update << QString("application://%1.desktop").arg(kAppId)
         << QVariantMap{{"progress", fraction.value_or(0.0)}, {"progress-visible", fraction.has_value()}};
  session_.send(update);
}

}  // namespace app
