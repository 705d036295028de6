// The window program as a whole: Qt's dialogs in Chinese, and the quit
// signals ending a running program cleanly.
#include <signal.h>

#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/program.h"
#include "tests/support/media.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

TEST(ChineseQt, StandardButtonsAndTheLocaleAreChineseOnAnySystemLocale) {
  QLocale::setDefault(QLocale::English);
  app::SetUpApplication();
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
  EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), "确定");
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "取消");
  EXPECT_EQ(box.button(QDialogButtonBox::Open)->text(), "打开");
  QMessageBox message(QMessageBox::Information, "提示", "x", QMessageBox::Ok);
  EXPECT_EQ(message.button(QMessageBox::Ok)->text(), "确定");
  EXPECT_EQ(QLocale().name(), "zh_CN");
  // No display name, which Qt would append to every caption.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
  EXPECT_EQ(QGuiApplication::desktopFileName(), "com.quorvane.Quorvane");
}

// The program with its preview played, a paused conversion holding its
// temporary file and the options dialog open gets a quit signal: it ends
// within a second, killed by that signal after its close sequence, and no
// temporary or half-written output is left.
TEST(QuitSignals, AQuitSignalEndsTheProgramWithinASecondAndLeavesNoTemporaryFile) {
  TempDir media;
  const fs::path clip = testmedia::Clip(media / "clip.mp4", 60.0, "320x240");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir work;
    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_DRIVER_WORK", QString::fromStdString(work.path().string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QString::fromStdString((work / "no-bus").string()));
    driver.setProcessEnvironment(env);
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QV_QUIT_DRIVER, {QString::fromStdString(clip.string())});
    ASSERT_TRUE(driver.waitForStarted());
    QByteArray out;
    while (!out.contains("\n") && driver.waitForReadyRead(60000)) out += driver.readAllStandardOutput();
    ASSERT_EQ(out, "ready\n");
    const fs::path output = work / "home" / "Quorvane视频软件" / "输出";
    ASSERT_TRUE(fs::is_directory(output));

    ASSERT_EQ(kill(static_cast<pid_t>(driver.processId()), sig), 0);
    const bool ended = driver.waitForFinished(1000);
    if (!ended) {
      driver.kill();
      driver.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still running a second after the signal";
    EXPECT_EQ(driver.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(driver.exitCode(), sig);  // killed by the signal, after the close sequence
    for (const auto& e : fs::directory_iterator(output))
      ADD_FAILURE() << "left in the output folder: " << e.path().filename();
  }
}
