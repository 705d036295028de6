// The window on the desktop: files from the command line and from a later
// start, the end of a batch told by a notification, the launcher's progress,
// openings that fail, the dialogs' caption buttons.
#include <QDBusMessage>
#include <QFileDialog>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/about_dialog.h"
#include "app/desktop_actions.h"
#include "app/single_instance.h"
#include "tests/app/window_fixture.h"
#include "tests/support/media.h"
#include "tests/support/private_bus.h"

namespace {

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Runs the event loop in 20 ms steps until done() holds or ms has passed, then checks once more,
// so a condition met during the last wait still counts; with ms = 100 there are at most five
// waits.
bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  for (int waited = 0; !done() && waited < ms; waited += 20) QTest::qWait(20);
  return done();
}

}  // namespace

TEST(CommandLine, ArgumentsBecomeAbsolutePathsOfWhatExists) {
  TempDir dir;
  dir.Write("media/a b.wav", "x");
  dir.Write("media/c.mp4", "x");
  // A folder counts as existing, so it is kept in the result like a file.
  std::filesystem::create_directories(dir / "media" / "folder");
  const QString cwd = Q(dir / "media");
  QStringList ignored, missing;
  const QStringList paths = app::PathsFromArguments(
      {"a b.wav", Q(dir / "media" / "folder"), "./folder/../c.mp4", "file://" + Q(dir / "media" / "a%20b.wav"),
       "-x", "gone.wav", "https://example.com/v.mp4", "--", "-named-like-an-option"},
      cwd, &ignored, &missing);
  EXPECT_EQ(paths, QStringList({Q(dir / "media" / "a b.wav"), Q(dir / "media" / "folder"),
                                Q(dir / "media" / "c.mp4"), Q(dir / "media" / "a b.wav")}));
  EXPECT_EQ(ignored, QStringList({"-x", "https://example.com/v.mp4"}));
  EXPECT_EQ(missing, QStringList({"gone.wav", "-named-like-an-option"}));
}

// Adds nothing to WindowTest and only groups these tests under their own fixture name.
class Desktop : public WindowTest {};

TEST_F(Desktop, OpenedFilesAndFoldersJoinTheQueueAsDroppedOnesDo) {
  const auto a = testmedia::Tone(dir / "cmd" / "a.wav");
  const auto b = testmedia::Tone(dir / "cmd" / "inner" / "b.wav");
  form1->OpenPaths({Q(a), Q(dir / "cmd" / "inner")});
  // OpenPaths only schedules the add, so right after the call the queue is still empty.
  EXPECT_EQ(form1->Entries().Count(), 0);  // after the window is up, not during its start
  ASSERT_TRUE(WaitFor([&] { return form1->Entries().Count() == 2; }));
  // The folder's file b is expected at row 0 and the separately named a at row 1, with a selected.
  EXPECT_EQ(form1->Entries().Cell(0, queue::colInputFile), b.string());
  EXPECT_EQ(form1->Entries().Cell(1, queue::colInputFile), a.string());
  EXPECT_EQ(form1->SelectedEntry(), 1);
}

TEST_F(Desktop, FilesOpenedDuringABatchWaitForItsEnd) {
  const auto a = testmedia::Tone(dir / "cmd" / "a.wav");
  // ApplyState(Start) puts the window in its running state without a real conversion, which is
  // enough to hold opened files back.
  form1->ApplyState(app::Operation::Start);  // the add controls are off while a batch runs
  form1->OpenPaths({Q(a)});
  // The 100 ms gives a deferred add time to happen, so the empty queue shows the files are held
  // rather than merely late.
  QTest::qWait(100);
  EXPECT_EQ(form1->Entries().Count(), 0);
  form1->ApplyState(app::Operation::BatchEnd);
  // The held files join only once BatchEnded fires, emitted here by hand after the state is set
  // back.
  emit form1->BatchEnded();
  ASSERT_TRUE(WaitFor([&] { return form1->Entries().Count() == 1; }));
}

TEST_F(Desktop, ABatchEndBehindOtherWindowsIsNotifiedWithItsCountsAndTheLauncherProgressEnds) {
  const auto clip = testmedia::Tone(dir / "in" / "tone.wav", 1.0);
  // dialogs.files is what the test's file dialog hands to btnAddClick.
  dialogs.files = {Q(clip)};
  form1->btnAddClick();
  ASSERT_EQ(form1->Entries().Count(), 1);
  // With the after-work choice at "nothing", no open request follows the batch, as checked further
  // down.
  form5->rbNothing->setChecked(true);
  // The spy exists before the start so that a fast batch's signal is not missed.
  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  // The notification is expected only because the window is not active; an offscreen, never-shown
  // window never is.
  ASSERT_FALSE(form1->isActiveWindow());  // offscreen and never shown: behind everything
  form1->btnStartClick();
  ASSERT_TRUE(ended.wait(30000));

  ASSERT_EQ(actions.notices.size(), 1u);
  EXPECT_EQ(actions.notices[0].summary, "转换完成");
  EXPECT_EQ(actions.notices[0].body, "已转换 1 个文件，失败 0 个。");
  EXPECT_EQ(actions.notices[0].actionCaption, "打开文件夹");
  // Progress begins at 0.0 and ends with nullopt, which the launcher test below shows becomes
  // progress-visible false.
  ASSERT_GE(actions.progress.size(), 2u);
  EXPECT_EQ(actions.progress.front(), std::optional<double>(0.0));
  EXPECT_EQ(actions.progress.back(), std::nullopt);
  EXPECT_TRUE(actions.requests.empty());  // the after-work choice is "nothing"

  // The notification's button opens the folder, and says so when it cannot.
  actions.openFails = true;
  // Calls the button's callback directly, as the desktop would when the button is pressed;
  // openFails makes the request fail.
  actions.notices[0].onAction();
  ASSERT_EQ(actions.requests.size(), 1u);
  // The recorded request is "open-folder " followed by the output folder.
  EXPECT_EQ(actions.requests[0], "open-folder " + form1->FileOutPutPath);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "提示");
  // The failure message names the folder it could not open.
  EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromStdString(form1->FileOutPutPath)));
}

TEST_F(Desktop, AFailedOpeningAskedForByTheUserIsToldButTheAfterWorkActionStaysSilent) {
  actions.openFails = true;
  const QString folder = QString::fromStdString(form1->FileOutPutPath);
  // Button20Click is the after-work opening; a failure there shows no message.
  form1->Button20Click();  // the after-work action
  EXPECT_TRUE(dialogs.messages.empty());

  form1->bsSkinButton6Click();  // "打开"
  form1->N15Click();            // "帮助系统"
  form1->N19Click();            // "官方网站"
  form1->MenuItem1Click();      // "打开快照目录"
  // Each of the four user-asked openings fails and gives exactly one message, in click order.
  ASSERT_EQ(dialogs.messages.size(), 4u);
  for (const auto& m : dialogs.messages) EXPECT_EQ(m.title, "提示");
  EXPECT_EQ(dialogs.messages[0].text, app::CannotOpenFolderText(folder));
  EXPECT_EQ(dialogs.messages[1].text, app::CannotOpenPageText("http://www.quorvane.com/help.html"));
  EXPECT_EQ(dialogs.messages[2].text, app::CannotOpenPageText("http://www.quorvane.com"));
  // The snapshot-folder message ends with the default snapshot folder.
  EXPECT_TRUE(dialogs.messages[3].text.endsWith(QString::fromStdString(paths.defaultSnapshotFolder)));

  actions.openFails = false;
  dialogs.messages.clear();
  form1->bsSkinButton6Click();
  // Once opening succeeds, the same button shows nothing.
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Desktop, TheDialogsCarryNoMinimiseOrMaximiseButton) {
  // The about dialog gets a URL opener that does nothing, so no page is opened while its flags are
  // checked.
  TForm2 about("http://www.quorvane.com", [](const QUrl&) {}, form1.get());
  for (QWidget* w : std::initializer_list<QWidget*>{form5.get(), &about}) {
    // Names the widget in any failure inside the loop.
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_TRUE(w->windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  }
  // Unlike the dialogs, the main window keeps its minimise button but has no maximise button.
  EXPECT_TRUE(form1->windowFlags() & Qt::CustomizeWindowHint);
  EXPECT_TRUE(form1->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form1->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(FolderChooser, TheFirstChoiceOpensAtTheComputersTopLevel) {
  app::TQtUserDialogs dialogs;
  QString shownAt, title;
  // ChooseFolder blocks in the modal dialog's own event loop, so this zero-delay timer fires
  // inside it, reads the dialog's folder and title, and rejects it; ChooseFolder therefore returns
  // an empty string.
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      shownAt = d->directory().absolutePath();
      title = d->windowTitle();
      d->reject();
    }
  });
  EXPECT_EQ(dialogs.ChooseFolder(nullptr, "选择目录", QString()), QString());
  EXPECT_EQ(title, "选择目录");
  // An empty start folder makes the dialog open at the file system's root.
  EXPECT_EQ(shownAt, "/");
}

// A later start hands its files over on the session bus and ends; they join
// the first window's queue. The bus is one of the test's own.
TEST_F(Desktop, ASecondStartHandsItsFilesToTheRunningWindowAndEnds) {
  PrivateBus bus;
  // Without dbus-daemon there is no private bus, so the test is skipped rather than failed.
  if (!bus.Running()) GTEST_SKIP() << "dbus-daemon is not installed";
  app::TSingleInstance first(bus.Connect("qv-first"));
  // With no other holder of the name on this bus, Start with no files makes this instance the
  // first.
  ASSERT_EQ(first.Start({}), app::TSingleInstance::Role::First);
  // Files handed over by a later start go to OpenPaths, the same path command-line files take.
  QObject::connect(&first, &app::TSingleInstance::OpenRequested, form1.get(), &TForm1::OpenPaths);
  int activations = 0;
  QObject::connect(&first, &app::TSingleInstance::ActivateRequested, [&] { ++activations; });

  const auto a = testmedia::Tone(dir / "second" / "a.wav");
  const auto b = testmedia::Tone(dir / "second" / "b.wav");
  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // A later start that ran as a full window would create this folder; the test checks that it
  // never appears.
  env.insert("HOME", Q(dir / "home2"));  // a start that went on alone would write here
  second.setProcessEnvironment(env);
  second.setWorkingDirectory(Q(dir / "second"));
  // "a.wav" resolves against the working directory, and "missing.wav" is reported on stderr while
  // the exit code stays 0.
  second.start(QV_PROGRAM, {"a.wav", Q(b), "missing.wav"});
  ASSERT_TRUE(second.waitForStarted());
  ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000))
      << "the second start did not end";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardError().contains("no such file or folder: missing.wav"));
  ASSERT_TRUE(WaitFor([&] { return form1->Entries().Count() == 2; }));
  EXPECT_EQ(form1->Entries().Cell(0, queue::colInputFile), b.string());
  EXPECT_EQ(form1->Entries().Cell(1, queue::colInputFile), a.string());
  // Each handover also asks the first window once to come to the front.
  EXPECT_EQ(activations, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "home2"));

  // A start without files only brings the window to the front.
  second.start(QV_PROGRAM, {});
  ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(activations, 2);
  EXPECT_EQ(form1->Entries().Count(), 2);
}

namespace {

// A notification service of the test's own: records Notify and answers with
// an id.
class LauncherWatcher final : public QObject {
  Q_OBJECT
 public:
  QStringList uris;
  // Parallel to uris: one properties map per Update signal received.
  QList<QVariantMap> updates;
 public slots:
  void Update(const QString& uri, const QVariantMap& properties) {
    uris << uri;
    updates << properties;
  }
};

// Exported under the standard notifications interface name so that the client's calls reach
// Notify.
class FakeNotifications final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  // Notify's arguments in order, so index 0 is the app name, 3 the summary, 4 the body, 5 the
  // actions and 6 the hints.
  QVariantList last;
 public slots:
  uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
    last = {app, replaces, icon, summary, body, actions, hints, timeout};
    // The id the client has to remember; the test then sends ActionInvoked for 7 and 42, and only
    // 42 may count.
    return 42;
  }
};

}  // namespace

TEST(DesktopActions, ANotificationGoesToTheServiceAndItsButtonComesBack) {
  PrivateBus bus;
  if (!bus.Running()) GTEST_SKIP() << "dbus-daemon is not installed";
  QDBusConnection service = bus.Connect("qv-notifications");
  FakeNotifications fake;
  // ExportAllSlots makes Notify callable over the bus.
  ASSERT_TRUE(service.registerObject("/org/freedesktop/Notifications", &fake,
                                     QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));

  QDBusConnection client = bus.Connect("qv-client");
  app::TDesktopActions actions(client);
  int pressed = 0;
  // The notice holds a summary, a body, a button caption and the callback run when that button is
  // pressed.
  actions.Notify({"转换完成", "已转换 2 个文件，失败 0 个。", "打开文件夹", [&] { ++pressed; }});
  ASSERT_TRUE(WaitFor([&] { return !fake.last.isEmpty(); }, 5000));
  EXPECT_EQ(fake.last[0].toString(), "QuorvaneMP3格式转换器");
  EXPECT_EQ(fake.last[3].toString(), "转换完成");
  EXPECT_EQ(fake.last[4].toString(), "已转换 2 个文件，失败 0 个。");
  // Following the notifications spec, actions are key/label pairs: the key "action" with the
  // button's caption.
  EXPECT_EQ(fake.last[5].toStringList(), QStringList({"action", "打开文件夹"}));
  EXPECT_EQ(fake.last[6].toMap().value("desktop-entry").toString(), "com.quorvane.Quorvane");
  // Waits for the reply carrying the id to arrive before any ActionInvoked signal is sent, so the
  // client can match it.
  QTest::qWait(100);  // the reply with the id comes back

  // The user presses the button of another notification, then of ours.
  for (uint id : {7u, 42u}) {
    QDBusMessage invoked = QDBusMessage::createSignal(
        "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
    // ActionInvoked carries the notification id and the action key.
    invoked << id << QString("action");
    service.send(invoked);
  }
  ASSERT_TRUE(WaitFor([&] { return pressed > 0; }, 5000));
  // A further wait after the first press lets a wrongly counted second press show up; pressed == 1
  // means id 7 was ignored.
  QTest::qWait(100);
  EXPECT_EQ(pressed, 1);
}

TEST(DesktopActions, TheLauncherGetsTheProgressAsASignalOnTheSessionBus) {
  PrivateBus bus;
  if (!bus.Running()) GTEST_SKIP() << "dbus-daemon is not installed";
  LauncherWatcher watcher;
  QDBusConnection listener = bus.Connect("qv-launcher");
  // The empty service and path match Update from any sender on any object.
  ASSERT_TRUE(listener.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update",
                               &watcher, SLOT(Update(QString, QVariantMap))));
  app::TDesktopActions actions(bus.Connect("qv-progress"));
  // A value shows progress with progress-visible true; nullopt sends progress-visible false.
  actions.ShowProgress(0.25);
  actions.ShowProgress(std::nullopt);
  ASSERT_TRUE(WaitFor([&] { return watcher.updates.size() == 2; }, 5000));
  EXPECT_EQ(watcher.uris[0], "application://com.quorvane.Quorvane.desktop");
  EXPECT_DOUBLE_EQ(watcher.updates[0].value("progress").toDouble(), 0.25);
  EXPECT_TRUE(watcher.updates[0].value("progress-visible").toBool());
  EXPECT_FALSE(watcher.updates[1].value("progress-visible").toBool());
}

TEST(DesktopActions, WithoutANotificationServiceNothingHappens) {
  PrivateBus bus;
  if (!bus.Running()) GTEST_SKIP() << "dbus-daemon is not installed";
  // No notification service is registered on this bus, so Notify has nobody to deliver to and the
  // callback must never run.
  app::TDesktopActions actions(bus.Connect("qv-alone"));
  bool pressed = false;
  actions.Notify({"转换完成", "已转换 1 个文件，失败 0 个。", "打开文件夹", [&] { pressed = true; }});
  QTest::qWait(300);
  EXPECT_FALSE(pressed);
}

#include "desktop_test.moc"
