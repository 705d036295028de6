/*
 * Plays queued media in the preview pane and checks the log lines, the picture panel, the slider
 * and the snapshot files. Files enter through the add button with the fake file dialog, and each
 * added entry becomes the selected one. The player works through events, so tests poll with
 * WaitUntil, which lets the event loop run between checks. The log text is split into lines, and
 * the tests look for fixed lines such as "Pause", "Stop" and "End".
 */
#include <QMenu>
#include <QTest>

#include "tests/app/window_fixture.h"
#include "tests/support/media.h"

namespace {
// Turns a filesystem path into the QString the fake dialogs hold.
QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

class PreviewPane : public WindowTest {
 protected:
  void AddFile(const std::filesystem::path& file) {
    // The fake dialog returns this one file, and the assert checks that the new last entry is the
    // selected one.
    dialogs.files = {Q(file)};
    form1->btnAddClick();
    ASSERT_EQ(form1->SelectedEntry(), form1->Entries().Count() - 1);
  }
  // Lets the player's events reach the window.
  template <typename Done>
  bool WaitUntil(Done done, int ms = 10000) {
    // Checks every 20 ms while letting events run, up to ms / 20 times, which is 500 for the
    // default. It then returns the condition one last time.
    for (int i = 0; i < ms / 20 && !done(); ++i) QTest::qWait(20);
    return done();
  }
  QStringList LogLines() { return form1->LogText().split('\n'); }
};

TEST_F(PreviewPane, SelectingAnEntryShowsItsFirstPicturePaused) {
  AddFile(testmedia::Clip(dir / "clip.mp4", 1.0, "160x120"));
  EXPECT_TRUE(WaitUntil([&] { return form1->Panel6->HasPicture(); }));
  EXPECT_TRUE(LogLines().contains("duration: 1.00, frame size: 160x120")) << form1->LogText().toStdString();
  EXPECT_TRUE(LogLines().contains("Pause"));
  // A one-second clip gives an FDuration from 1000000 to 1099999, because integer division by
  // 100000 yields 10.
  EXPECT_EQ(form1->FDuration / 100000, 10);
  // The slider's range equals its width in pixels.
  EXPECT_EQ(form1->bsSkinSlider1->maximum(), form1->bsSkinSlider1->width());
  EXPECT_EQ(form1->bsSkinSlider1->value(), 0);
  EXPECT_EQ(form1->Player().CurrentFrame().Width, 160);
}

TEST_F(PreviewPane, PlayingToTheEndGoesBackToTheStartAndWaits) {
  AddFile(testmedia::Clip(dir / "short.mp4", 0.6, "160x120"));
  form1->bsSkinButton13Click();
  EXPECT_TRUE(WaitUntil([&] { return LogLines().contains("End"); }));
  // After "End" the slider goes back to 0 and another "Pause" follows, so there are at least two.
  EXPECT_TRUE(WaitUntil([&] { return form1->bsSkinSlider1->value() == 0; }));
  const int pauses = LogLines().count("Pause");
  EXPECT_GE(pauses, 2) << "paused again after the end";
  // While the mouse holds the slider, positions leave it alone.
  form1->bsSkinSlider1MouseDown();
  EXPECT_EQ(form1->bsSkinSlider1_down_UP, "Down");
  form1->bsSkinSlider1->setValue(7);
  // While the state is "Down", a position report leaves the slider value as the test set it.
  form1->FFPlayerPosition(300000);
  EXPECT_EQ(form1->bsSkinSlider1->value(), 7);
  form1->bsSkinSlider1MouseUp();
  EXPECT_EQ(form1->bsSkinSlider1_down_UP, "UP");
}

TEST_F(PreviewPane, MuteStaysAcrossFilesAndAnAudioFileShowsNoPicture) {
  AddFile(testmedia::Clip(dir / "clip.mp4", 1.0));
  // bsSkinButton16 mutes, then hides itself and shows bsSkinButton20, which unmutes.
  form1->bsSkinButton16Click();
  EXPECT_TRUE(form1->Player().Mute());
  EXPECT_FALSE(form1->bsSkinButton16->isVisibleTo(form1.get()));
  EXPECT_TRUE(form1->bsSkinButton20->isVisibleTo(form1.get()));
  AddFile(testmedia::Tone(dir / "tone.wav", 1.0));
  EXPECT_TRUE(form1->Player().Mute());
  // A sound file logs the frame size "-1x-1".
  EXPECT_TRUE(LogLines().contains("duration: 1.00, frame size: -1x-1")) << form1->LogText().toStdString();
  // The wait gives the player time to show a picture, so the check that none appears means
  // something.
  QTest::qWait(200);
  EXPECT_FALSE(form1->Panel6->HasPicture());
  EXPECT_EQ(form1->Player().CurrentFrame().Width, 0);
  form1->bsSkinButton20Click();
  EXPECT_FALSE(form1->Player().Mute());
  EXPECT_TRUE(form1->bsSkinButton16->isVisibleTo(form1.get()));
}

TEST_F(PreviewPane, StopReopensAtTheStartAndClearingTheQueueStopsThePreview) {
  AddFile(testmedia::Clip(dir / "clip.mp4", 1.0));
  // bsSkinButton15 stops, logs "Stop" and shows the first picture again.
  form1->bsSkinButton15Click();
  EXPECT_TRUE(WaitUntil([&] { return form1->Panel6->HasPicture(); }));
  EXPECT_TRUE(LogLines().contains("Stop"));
  // Clearing the queue removes the picture and empties the current frame.
  form1->btnClearClick();
  EXPECT_FALSE(form1->Panel6->HasPicture());
  EXPECT_EQ(form1->Player().CurrentFrame().Width, 0);
  // With nothing selected the stop button does nothing.
  const int lines = LogLines().size();
  form1->bsSkinButton15Click();
  EXPECT_EQ(LogLines().size(), lines);
}

TEST_F(PreviewPane, SnapshotsLandInTheSnapshotFolderInTheChosenType) {
  // The snapshot name drops only the last extension, so "my.clip.mp4" gives "my.clip_1" plus the
  // type's extension.
  AddFile(testmedia::Clip(dir / "my.clip.mp4", 1.0, "160x120"));
  ASSERT_TRUE(WaitUntil([&] { return form1->Player().CurrentFrame().Width > 0; }));
  const std::filesystem::path folder = paths.defaultSnapshotFolder;
  form1->bsSkinButton22Click();
  EXPECT_TRUE(std::filesystem::exists(folder / "my.clip_1.bmp"));
  EXPECT_TRUE(form1->BMP1->isChecked());
  // PNG1 stores its type under the SnapShot section of the settings file.
  form1->PNG1->trigger();
  EXPECT_EQ(ini->ReadString("SnapShot", "Picture", ""), "PNG");
  form1->bsSkinButton22Click();
  EXPECT_TRUE(std::filesystem::exists(folder / "my.clip_1.png"));
  // The type is read afresh: a change of the file counts at once.
  ini->WriteString("SnapShot", "Picture", "GIF");
  form1->bsSkinButton23Click();
  // After bsSkinButton23Click, the checked item follows the settings file.
  EXPECT_TRUE(form1->GIF1->isChecked());
  form1->bsSkinButton22Click();
  EXPECT_TRUE(std::filesystem::exists(folder / "my.clip_1.gif"));
  EXPECT_TRUE(dialogs.messages.empty());

  // MenuItem1 opens the snapshot folder, and MenuItem2 browses for one and stores it as Dir.
  form1->MenuItem1->trigger();
  EXPECT_EQ(actions.requests.back(), "open-folder " + folder.string());
  const auto other = dir / "shots";
  std::filesystem::create_directories(other);
  dialogs.folders = {Q(other)};
  form1->MenuItem2->trigger();
  EXPECT_EQ(dialogs.titles.last(), "选择输出目录");
  EXPECT_EQ(ini->ReadString("SnapShot", "Dir", ""), other.string());
}

TEST_F(PreviewPane, ASnapshotFolderThatCannotBeMadeShowsTheReason) {
  AddFile(testmedia::Clip(dir / "clip.mp4", 1.0));
  ASSERT_TRUE(WaitUntil([&] { return form1->Player().CurrentFrame().Width > 0; }));
  // A plain file named "blocker" stands in the folder path, so the snapshot folder cannot be made
  // and the message names it.
  ini->WriteString("SnapShot", "Dir", (dir.Write("blocker", "x") / "shots").string());
  form1->bsSkinButton22Click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains("blocker")) << dialogs.messages[0].text.toStdString();
}

TEST_F(PreviewPane, AClickOnTheEmptyPartOfTheListStopsThePreview) {
  AddFile(testmedia::Clip(dir / "clip.mp4", 1.0));
  ASSERT_TRUE(WaitUntil([&] { return form1->Panel6->HasPicture(); }));
  QWidget* area = form1->lvFiles->viewport();
  // The click lands 5 px above the bottom of the viewport, below the only row, which clears the
  // selection.
  QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(10, area->height() - 5));
  EXPECT_EQ(form1->SelectedEntry(), -1);
  EXPECT_FALSE(form1->Panel6->HasPicture());
  EXPECT_EQ(form1->Player().CurrentFrame().Width, 0);
}

TEST_F(PreviewPane, TheSecondPressOfADoubleClickHoldsTheSliderToo) {
  AddFile(testmedia::Clip(dir / "clip.mp4", 1.0));
  QSlider* slider = form1->bsSkinSlider1;
  const QPoint at(slider->width() / 2, slider->height() / 2);
  QTest::mouseClick(slider, Qt::LeftButton, {}, at);
  QCoreApplication::processEvents();
  // One full click leaves the state back at "UP".
  ASSERT_EQ(form1->bsSkinSlider1_down_UP, "UP");
  // The window system sends the second press of a double-click as a double-click.
  QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(at), slider->mapToGlobal(QPointF(at)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(slider, &second);
  EXPECT_EQ(form1->bsSkinSlider1_down_UP, "Down");
  const int held = slider->value();
  // While the slider is held, a position of 0 must not move it.
  form1->FFPlayerPosition(0);
  EXPECT_EQ(slider->value(), held) << "a position moved the slider under the mouse";
  QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
  QCoreApplication::processEvents();
  EXPECT_EQ(form1->bsSkinSlider1_down_UP, "UP");
}

// Selecting another entry stops what played: its "Stop" (and the clearing of
// the surface) comes before the new file's open lines.
TEST_F(PreviewPane, TheStopOfTheFileBeforeIsLoggedBeforeTheNextFileOpens) {
  AddFile(testmedia::Clip(dir / "first.mp4", 1.0, "160x120"));
  ASSERT_TRUE(WaitUntil([&] { return form1->Panel6->HasPicture(); }));
  AddFile(testmedia::Tone(dir / "second.wav", 1.0));
  const QStringList lines = LogLines();
  const qsizetype second = lines.indexOf("duration: 1.00, frame size: -1x-1");
  ASSERT_GE(second, 0) << form1->LogText().toStdString();
  // Searches backward from the second file's open line, so it finds the last "Stop" before that
  // line.
  const qsizetype stop = lines.lastIndexOf("Stop", second);
  EXPECT_GT(stop, lines.indexOf("duration: 1.00, frame size: 160x120")) << form1->LogText().toStdString();
  EXPECT_FALSE(form1->Panel6->HasPicture()) << "cleared by the stop";
}

// A file without pictures: the slider follows the sound and goes back to the
// start with the rewind at the end.
TEST_F(PreviewPane, AnAudioFilePlayedToItsEndPutsTheSliderBackToTheStart) {
  AddFile(testmedia::Tone(dir / "tone.wav", 0.6));
  form1->bsSkinButton13Click();
  EXPECT_TRUE(WaitUntil([&] { return form1->bsSkinSlider1->value() > 0; })) << "the slider follows the sound";
  EXPECT_TRUE(WaitUntil([&] { return LogLines().contains("End"); }));
  EXPECT_TRUE(WaitUntil([&] { return form1->bsSkinSlider1->value() == 0; }))
      << form1->bsSkinSlider1->value() << " of " << form1->bsSkinSlider1->maximum();
}

// Nothing to save: no file and no message, even when the folder cannot be
// made; the keys are written all the same.
TEST_F(PreviewPane, ASnapshotOfAnAudioEntryWithAFolderThatCannotBeMadeSaysNothing) {
  AddFile(testmedia::Tone(dir / "tone.wav", 1.0));
  ini->WriteString("SnapShot", "Dir", (dir.Write("blocker", "x") / "shots").string());
  form1->bsSkinButton22Click();
  // Google Test streams the message only when the check fails, which is when the list is not
  // empty.
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
  // The picture type is written even though nothing was saved; it is the default BMP.
  EXPECT_EQ(ini->ReadString("SnapShot", "Picture", ""), "BMP");
}
