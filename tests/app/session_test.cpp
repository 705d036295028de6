// The queue a user keeps: the session file across restarts, 应用到全部, the
// estimates and the status line, the confirmations and the keys.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <fstream>

#include "engine/probe.h"
#include "queue/session.h"
#include "tests/app/window_fixture.h"
#include "tests/support/media.h"

namespace {

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Reads in binary so the exact bytes, newlines included, can be compared; a file that cannot be
// opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

class KeptQueue : public WindowTest {
 protected:
  // Adds files as the several-files add does, in the format at the positions.
  void Add(const QStringList& files, int category = 0, int format = 0) {
    form1->SelectCategory(category);
    form1->SelectFormat(format);
    dialogs.fileLists = {files};
    form1->Button8Click();
  }
  // Tone and Clip write generated media under dir/in and return a path ready for Add's file list.
  QString Tone(const std::string& name, double seconds = 1.0) {
    return Q(testmedia::Tone(dir / "in" / name, seconds));
  }
  QString Clip(const std::string& name, double seconds = 1.0, const std::string& size = "160x120") {
    return Q(testmedia::Clip(dir / "in" / name, seconds, size));
  }
  // The session file as the last turn of the event loop left it.
  std::optional<queue::Session> Stored() {
    // Pending events are processed before reading so a queued write reaches the file; if parsing
    // fails, the test fails with the parser's message and nothing is returned.
    QApplication::processEvents();
    std::string error;
    auto s = queue::ParseSession(ReadAll(form1->SessionFile()), &error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  bool RunBatch() {
    QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
    form5->rbNothing->setChecked(true);
    form1->btnStartClick();
    // The same one-minute bound as elsewhere: at most 600 waits of 100 ms.
    for (int i = 0; i < 600 && ended.count() == 0; ++i) ended.wait(100);
    return ended.count() > 0;
  }
  std::string Output(int row) {
    return form1->FileOutPutPath + "/" + form1->Entries().Cell(row, queue::colOutputFile);
  }
};

TEST_F(KeptQueue, EveryChangeIsWrittenAndARestartBringsBackRowsChoicesAndFinishedMarks) {
  EXPECT_EQ(form1->SessionFile(), paths.settingsFolder / "queue.ini");
  Add({Tone("b.wav"), Tone("a.wav")});
  ASSERT_EQ(form1->Entries().Count(), 2);
  auto s = Stored();
  ASSERT_TRUE(s);
  ASSERT_EQ(s->rows.size(), 2u);
  EXPECT_EQ(s->rows[0], form1->Entries().RowAt(0));
  // Both files came from dir/in, so that folder is kept as the last add folder.
  EXPECT_EQ(s->lastAddFolder, (dir / "in").string());

  // A choice of the selected entry, a move, a rename: each is in the file at once.
  form1->SelectEntry(0);
  form1->bsSkinComboBox3->SelectPosition(5);
  s = Stored();
  EXPECT_EQ(s->rows[0][queue::colChoices], form1->Entries().Cell(0, queue::colChoices));
  // Position 5 of the audio list, shown as "56 kbps", is stored as 56000; after the move with
  // button 4, that entry and its value are in row 1.
  EXPECT_EQ(s->rows[0][queue::colAudioBitrate], "56000");
  form1->bsSkinButton4Click();
  s = Stored();
  EXPECT_EQ(s->rows[1][queue::colAudioBitrate], "56000");

  ASSERT_TRUE(RunBatch());
  s = Stored();
  EXPECT_EQ(s->rows[0][queue::colProgress], "100%");
  // The rows are captured after the batch, so the comparison after the restart includes the
  // progress marks.
  const queue::Row first = form1->Entries().RowAt(0), second = form1->Entries().RowAt(1);

  Open();  // a restart
  ASSERT_EQ(form1->Entries().Count(), 2);
  EXPECT_EQ(form1->Entries().RowAt(0), first) << "finished entries keep their names and marks";
  EXPECT_EQ(form1->Entries().RowAt(1), second);
  EXPECT_TRUE(form1->bsSkinButton2->isEnabled()) << "the controls as after an add";
  EXPECT_FALSE(form1->bsSkinPanel5->isVisibleTo(form1.get()));
  // Selecting a restored entry shows its choices.
  form1->SelectEntry(1);
  EXPECT_EQ(form1->bsSkinComboBox3->currentText(), "56 kbps");
  // The add dialogs open where the files came from.
  dialogs.files = {QString()};
  form1->btnAddClick();
  EXPECT_EQ(dialogs.starts.last(), Q(dir / "in"));
  QApplication::processEvents();
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(KeptQueue, AVanishedFileIsNamedOnceAndAnOutputNameTakenMeanwhileIsNumbered) {
  Add({Tone("keep.wav"), Tone("gone.wav")});
  ASSERT_TRUE(Stored());
  std::filesystem::remove(dir / "in/gone.wav");
  // Before the restart, a foreign keep.mp3 takes the output name, so the restored entry is
  // numbered keep_1.mp3 rather than overwriting it.
  std::ofstream(form1->FileOutPutPath + "/keep.mp3") << "someone else's";
  Open();
  QApplication::processEvents();
  // The vanished gone.wav is dropped and named in one message, and the session file is rewritten
  // with only the remaining row.
  ASSERT_EQ(form1->Entries().Count(), 1);
  EXPECT_EQ(form1->Entries().Cell(0, queue::colOutputFile), "keep_1.mp3");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "提示");
  EXPECT_EQ(dialogs.messages[0].text, "以下文件已不存在，没有恢复到转换列表：\n" + Q(dir / "in/gone.wav"));
  const auto s = Stored();
  EXPECT_EQ(s->rows.size(), 1u) << "the file follows the queue";
}

TEST_F(KeptQueue, ADamagedSessionFileIsSetAsideWithALogLineAndAFreshOneBegins) {
  // Written while no window runs (a closing window writes its own queue).
  form5.reset();
  form1.reset();
  // Entries=3 with no entry sections makes the count disagree with the entries, which is the
  // damage the log line names.
  std::ofstream(paths.settingsFolder / "queue.ini") << "[Session]\nVersion=1\nEntries=3\n";
  Open();
  QApplication::processEvents();
  EXPECT_EQ(form1->Entries().Count(), 0);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(form1->LogText().contains("***Session file ignored (the entry count does not match the entries)"));
  // The damaged bytes are kept unchanged in queue.ini.damaged with no dialog shown, and the next
  // add starts a fresh one-row session.
  EXPECT_EQ(ReadAll(paths.settingsFolder / "queue.ini.damaged"), "[Session]\nVersion=1\nEntries=3\n");
  Add({Tone("a.wav")});
  const auto s = Stored();
  EXPECT_EQ(s->rows.size(), 1u);
}

TEST_F(KeptQueue, ApplyToAllGivesAMixedQueueOneFormatAndTheOutputsFollowIt) {
  Add({Tone("sound.wav")});                     // MP3
  Add({Clip("film.mp4")}, 1, 0);                // AVI
  Add({Clip("short.mp4", 1.0, "176x144")}, 1, 10);  // WMV
  ASSERT_EQ(form1->Entries().Count(), 3);
  // MKV with a lower audio bit rate, given to all three in one click.
  form1->SelectCategory(1);
  form1->SelectFormat(5);
  form1->bsSkinComboBox3->SelectPosition(8);
  const QString audio = form1->bsSkinComboBox3->currentText();
  form1->bsSkinButton24->click();
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(form1->Entries().Cell(row, queue::colSelectionCode), "205");
    // The list text begins with the rate in kbps, so "56 kbps" would be stored as 56000; the same
    // conversion is applied to whatever position 8 shows.
    EXPECT_EQ(form1->Entries().Cell(row, queue::colAudioBitrate), std::to_string(audio.split(' ')[0].toInt() * 1000));
    EXPECT_EQ(std::filesystem::path(form1->Entries().Cell(row, queue::colOutputFile)).extension(), ".mkv");
  }
  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  form5->rbNothing->setChecked(true);
  form1->btnStartClick();
  // Locked while the batch runs, like the other settings.
  EXPECT_FALSE(form1->bsSkinButton24->isEnabled());
  EXPECT_FALSE(form1->N28->isEnabled());
  for (int i = 0; i < 600 && ended.count() == 0; ++i) ended.wait(100);
  ASSERT_EQ(ended.count(), 1);
  EXPECT_TRUE(form1->bsSkinButton24->isEnabled());
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(form1->Entries().Cell(row, queue::colProgress), "100%");
    TFFProbe probe;
    ASSERT_TRUE(probe.LoadFile(Output(row))) << probe.LastErrMsg();
    const TFileStreamInfo& info = probe.FileStreamInfo();
    EXPECT_EQ(info.FormatName.substr(0, 8), "matroska");
    for (const TStreamInfo& st : info.Streams) {
      if (st.Kind == "video") EXPECT_EQ(st.CodecName, "mpeg4");
      if (st.Kind == "audio") EXPECT_EQ(st.CodecName, "mp3");
    }
    // The tone has no picture, so row 0 gets an audio-only Matroska file, while the two clips keep
    // one video stream each.
    EXPECT_EQ(info.VideoStreams(), row == 0 ? 0 : 1);
    EXPECT_EQ(info.AudioStreams(), 1);
  }
}

TEST_F(KeptQueue, EstimatesShowBeforeTheStartAndTheStatusLineFollowsTheBatch) {
  Add({Tone("a.wav", 2.0), Tone("b.wav", 2.0)});
  QAbstractItemModel* m = form1->lvFiles->model();
  const QModelIndex size = m->index(0, queue::colOutputSize);
  // Before the start, the size column shows an estimate prefixed with ≈ and drawn in a foreground
  // colour; after the batch, both are gone.
  EXPECT_TRUE(m->data(size).toString().startsWith("≈")) << m->data(size).toString().toStdString();
  EXPECT_TRUE(m->data(size, Qt::ForegroundRole).isValid()) << "in the dimmer colour";
  EXPECT_TRUE(form1->lblQueueStatus->text().startsWith("共 2 个文件，预计输出 ≈"));
  // The whole paths as tooltips; long ones are cut in the middle.
  EXPECT_EQ(m->data(m->index(0, queue::colInputFile), Qt::ToolTipRole).toString(),
            QString::fromStdString(form1->Entries().Cell(0, queue::colInputFile)));
  EXPECT_EQ(m->data(m->index(0, queue::colOutputFile), Qt::ToolTipRole).toString(), Q(Output(0)));
  EXPECT_EQ(form1->lvFiles->textElideMode(), Qt::ElideMiddle);

  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  form5->rbNothing->setChecked(true);
  form1->btnStartClick();
  // Right after the start, the status line shows zero of two files, 0% and no elapsed time, and
  // the title carries a percentage until the batch ends.
  EXPECT_TRUE(form1->lblQueueStatus->text().startsWith("已完成 0/2 个文件　总进度 0%　已用 00:00:00"))
      << form1->lblQueueStatus->text().toStdString();
  EXPECT_TRUE(form1->windowTitle().endsWith("% - QuorvaneMP3格式转换器"));
  for (int i = 0; i < 600 && ended.count() == 0; ++i) ended.wait(100);
  ASSERT_EQ(ended.count(), 1);
  EXPECT_EQ(form1->windowTitle(), "QuorvaneMP3格式转换器");
  EXPECT_FALSE(m->data(size).toString().startsWith("≈")) << "the real size replaces the estimate";
  EXPECT_FALSE(m->data(size, Qt::ForegroundRole).isValid());
}

TEST_F(KeptQueue, ClosingDuringABatchAsksAndNoKeepsItRunning) {
  Add({Clip("long.mp4", 10.0, "640x360")}, 2, 4);
  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  form5->rbNothing->setChecked(true);
  form1->show();
  form1->btnStartClick();
  form1->btnPauseClick();  // paused counts as running
  dialogs.answers = {false};
  // Answering no refuses the close and leaves the engine working; yes stops it without emitting
  // BatchEnded.
  EXPECT_FALSE(form1->close());
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0].text, "正在转换文件，确定要停止转换并退出吗？");
  EXPECT_TRUE(form1->Engine().Working());
  dialogs.answers = {true};
  EXPECT_TRUE(form1->close());
  EXPECT_FALSE(form1->Engine().Working());
  EXPECT_EQ(ended.count(), 0) << "nothing follows a close";
  // Idle, the window closes without a question.
  Open();
  form1->show();
  EXPECT_TRUE(form1->close());
  EXPECT_EQ(dialogs.questions.size(), 2u);
}

TEST_F(KeptQueue, KeysFollowTheirCommandsEnabledState) {
  const struct {
    QAction* action;
    QKeySequence key;
  } keys[] = {
      {form1->N13, Qt::Key_Delete},         {form1->N26, Qt::Key_F2},
      {form1->N3, Qt::CTRL | Qt::Key_O},    {form1->N4, Qt::CTRL | Qt::SHIFT | Qt::Key_O},
      {form1->N6, Qt::CTRL | Qt::Key_D},    {form1->N7, Qt::CTRL | Qt::Key_Return},
      {form1->N28, Qt::CTRL | Qt::Key_A},
  };
  // Each key is a shortcut of its command's action, so the key is on only while that action is
  // enabled.
  for (const auto& k : keys) EXPECT_TRUE(k.action->shortcuts().contains(k.key)) << k.action->text().toStdString();
  form1->show();
  QApplication::setActiveWindow(form1.get());
  // Key clicks need an active window, so the test waits for activation first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form1.get()));
  // Nothing to delete: the key does nothing, not even the message of the button.
  EXPECT_FALSE(form1->N13->isEnabled());
  QTest::keyClick(form1->lvFiles, Qt::Key_Delete);
  EXPECT_TRUE(dialogs.messages.empty());
  Add({Tone("a.wav"), Tone("b.wav")});
  form1->lvFiles->setFocus();
  QTest::keyClick(form1->lvFiles, Qt::Key_F2);
  EXPECT_TRUE(form1->edt->isVisible()) << "F2 renames";
  QTest::keyClick(form1->edt, Qt::Key_Escape);
  // The editor is hidden explicitly so the next Delete reaches the list and not the rename box.
  form1->edt->hide();
  form1->lvFiles->setFocus();
  QTest::keyClick(form1->lvFiles, Qt::Key_Delete);
  EXPECT_EQ(form1->Entries().Count(), 1) << "Delete removes the selected entry";
  // Ctrl+Enter starts; during the batch the add and delete keys are off.
  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  form5->rbNothing->setChecked(true);
  // Ctrl+Return triggers N7; once the batch runs, N7, N3, N13 and N28 are disabled, so the second
  // Delete leaves one entry.
  QTest::keyClick(form1->lvFiles, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(form1->N7->isEnabled()) << "the batch started";
  EXPECT_FALSE(form1->N3->isEnabled());
  EXPECT_FALSE(form1->N13->isEnabled());
  EXPECT_FALSE(form1->N28->isEnabled());
  QTest::keyClick(form1->lvFiles, Qt::Key_Delete);
  EXPECT_EQ(form1->Entries().Count(), 1);
  for (int i = 0; i < 600 && ended.count() == 0; ++i) ended.wait(100);
  ASSERT_EQ(ended.count(), 1);
}
