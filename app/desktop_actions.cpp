#include "app/desktop_actions.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QUrl>

namespace app {
namespace {

QDBusInterface Login1() {
  return QDBusInterface("org.freedesktop.login1", "/org/freedesktop/login1",
                        "org.freedesktop.login1.Manager", QDBusConnection::systemBus());
}

}  // namespace

void TDesktopActions::OpenFolder(const std::string& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

void TDesktopActions::OpenUrl(const std::string& url) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

bool TDesktopActions::MayPowerOff() {
  QDBusInterface login = Login1();
  if (!login.isValid()) return false;
  const QDBusReply<QString> answer = login.call("CanPowerOff");
  return answer.isValid() && answer.value() == "yes";
}

bool TDesktopActions::PowerOff() {
  QDBusInterface login = Login1();
  if (!login.isValid()) return false;
  const QDBusMessage reply = login.call("PowerOff", false);  // not interactive: ask nobody
  return reply.type() == QDBusMessage::ReplyMessage;
}

void TDesktopActions::PlaySound(const std::string& wavFile) { sound_.Play(wavFile); }

}  // namespace app
