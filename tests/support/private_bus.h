// A session bus of the test's own (dbus-daemon --session), so that tests of
// D-Bus requests never reach the desktop's bus. Ended with the object.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

class PrivateBus {
 public:
  PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) return;
    process_.setProgram(daemon);
    process_.setArguments({"--session", "--nofork", "--nosyslog", "--print-address=1"});
    process_.start();
    if (!process_.waitForStarted(5000)) return;
    while (address_.isEmpty() && process_.waitForReadyRead(5000))
      address_ = QString::fromUtf8(process_.readLine()).trimmed();
  }
  ~PrivateBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    process_.terminate();
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(3000);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool Running() const { return !address_.isEmpty(); }
  // The address other processes get in DBUS_SESSION_BUS_ADDRESS.
  const QString& Address() const { return address_; }
  // A connection of this process of its own, by a name unique to the test.
  QDBusConnection Connect(const QString& name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QProcess process_;
  QString address_;
  QStringList names_;
};
