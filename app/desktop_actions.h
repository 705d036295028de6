// The desktop's services: the file manager and browser through xdg-open
// (watched, so that a failure can be told), power-off through logind on the
// system bus, sounds through SDL, and on the session bus the freedesktop
// notifications and the launcher's progress (com.canonical.Unity.LauncherEntry).
// Lives on the user-interface thread; callbacks run there. A missing bus or
// service is no error: the request is dropped.
#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include "run/system_actions.h"
#include "run/wav_sound.h"

class QUrl;

namespace app {

class TDesktopActions final : public QObject, public run::TSystemActions {
  Q_OBJECT
 public:
  explicit TDesktopActions(QDBusConnection session = QDBusConnection::sessionBus(),
                           QObject* parent = nullptr);
  void OpenFolder(const std::string& folder, Failed failed) override;
  void OpenUrl(const std::string& url, Failed failed) override;
  bool MayPowerOff() override;
  bool PowerOff() override;
  void PlaySound(const std::string& wavFile) override;
  void Notify(const run::Notice& notice) override;
  void ShowProgress(std::optional<double> fraction) override;

 private slots:
  void NotificationAction(uint id, const QString& key);
  void NotificationClosed(uint id, uint reason);

 private:
  void Open(const QUrl& url, Failed failed);
  QDBusConnection session_;
  QHash<uint, std::function<void()>> actions_;  // notification id -> its button
  run::TWavSound sound_;
};

}  // namespace app
