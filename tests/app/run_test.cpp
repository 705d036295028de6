/*
 * Runs real conversion batches through the main window and checks the queue's progress columns,
 * the button states before, during and after a batch, the after-work requests recorded in actions,
 * and the settings of the options dialog form5. Input clips come from testmedia, and outputs are
 * verified with TFFProbe. Each batch is awaited on the BatchEnded signal, which WaitForBatchEnd
 * polls. The last test rebuilds the window over several broken settings files and requires it to
 * start and convert anyway.
 */
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "engine/probe.h"
#include "tests/app/window_fixture.h"
#include "tests/support/media.h"

namespace {
QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

class RunBatch : public WindowTest {
 protected:
  // Adds clips (as the several-files add does) in the format at the given
  // category and format positions.
  void AddClips(int count, double seconds, int category = 0, int format = 0,
                const std::string& size = "160x120") {
    form1->SelectCategory(category);
    form1->SelectFormat(format);
    QStringList files;
    // Listing runs from clip<count-1> down to clip0, so for three clips the dialog answers clip2,
    // clip1, clip0.
    for (int i = count - 1; i >= 0; --i)
      files << Q(testmedia::Clip(dir / "in" / ("clip" + std::to_string(i) + ".mp4"), seconds, size));
    // The stubbed dialog hands this one list to the next several-files request made by
    // Button8Click.
    dialogs.fileLists = {files};
    form1->Button8Click();
    ASSERT_EQ(form1->Entries().Count(), count);
  }
  bool WaitForBatchEnd(QSignalSpy& spy, int count = 1) {
    // Waits at most 600 × 100 ms, about a minute, for count emissions; count 2 lets a test's
    // second batch wait on the same spy.
    for (int i = 0; i < 600 && spy.count() < count; ++i) spy.wait(100);
    return spy.count() >= count;
  }
  std::string Output(int row) {
    // Joins the output folder with the row's output-file cell, so the cell, not the input name,
    // decides which file is checked.
    return form1->FileOutPutPath + "/" + form1->Entries().Cell(row, queue::colOutputFile);
  }
  int Warnings() {
    int n = 0;
    // Only messages of kind "warning" are counted, so other dialogs shown during a batch do not
    // count.
    for (const auto& m : dialogs.messages) n += m.kind == "warning";
    return n;
  }
};

TEST_F(RunBatch, ConvertsEveryEntryTwoAtATimeAndFillsTheProgressColumns) {
  AddClips(3, 1.0);
  // Index 1 of the thread-count list means two simultaneous tasks, just as index 7 gives
  // SimultaneousCount 8 further below.
  form5->cbThreadCount->setCurrentIndex(1);
  form5->rbNothing->setChecked(true);
  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  form1->btnStartClick();
  EXPECT_FALSE(form1->bsSkinButton2->isEnabled());
  EXPECT_TRUE(form1->bsSkinButton9->isEnabled());
  EXPECT_FALSE(form1->bsSkinOfficeComboBox1->isEnabled());
  ASSERT_TRUE(WaitForBatchEnd(ended));
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(form1->Entries().Cell(row, queue::colProgress), "100%");
    EXPECT_EQ(form1->Entries().Cell(row, queue::colPosition).substr(0, 6), "00:00:");
    EXPECT_NE(form1->Entries().Cell(row, queue::colOutputSize), "");
    TFFProbe probe;
    ASSERT_TRUE(probe.LoadFile(Output(row))) << probe.LastErrMsg();
    EXPECT_EQ(probe.FileStreamInfo().AudioStreams(), 1);
    EXPECT_EQ(probe.FileStreamInfo().VideoStreams(), 0);
    // Duration is in microseconds; dividing by 1e6 gives seconds, so a 1.0 s clip passes anywhere
    // from 0.8 to 1.2 s.
    EXPECT_NEAR(probe.FileStreamInfo().Duration / 1e6, 1.0, 0.2);
  }
  // Batch end: idle controls, an empty task list, no after-work action.
  EXPECT_TRUE(form1->bsSkinButton2->isEnabled());
  EXPECT_FALSE(form1->bsSkinButton9->isEnabled());
  EXPECT_FALSE(form1->bsSkinButton7->isEnabled());
  EXPECT_TRUE(form1->bsSkinButton8->isEnabled());
  EXPECT_TRUE(form1->bsSkinOfficeComboBox1->isEnabled());
  EXPECT_EQ(form1->Engine().TaskCount(), 0);
  EXPECT_TRUE(actions.requests.empty());
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(RunBatch, PauseResumeAndStopWhilePausedKeepTheirButtonsRight) {
  AddClips(2, 10.0, 2, 4, "640x360");  // H.264: long enough to pause
  form5->rbOpenFolder->setChecked(true);
  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  form1->btnStartClick();
  // 300 ms lets the tasks start before the pause; each button check then follows its call
  // directly, without waiting.
  QTest::qWait(300);
  form1->btnPauseClick();
  // While paused, button 10 is hidden and button 11 shows in its place; resuming swaps them back.
  EXPECT_FALSE(form1->bsSkinButton10->isVisibleTo(form1.get()));
  EXPECT_TRUE(form1->bsSkinButton11->isVisibleTo(form1.get()));
  EXPECT_TRUE(form1->bsSkinButton11->isEnabled());
  form1->btnResumeClick();
  EXPECT_TRUE(form1->bsSkinButton10->isVisibleTo(form1.get()));
  EXPECT_FALSE(form1->bsSkinButton11->isVisibleTo(form1.get()));
  form1->btnPauseClick();
  form1->btnStopClick();
  ASSERT_TRUE(WaitForBatchEnd(ended));
  // The stopped tasks keep their last values; nothing claims "100%".
  for (int row = 0; row < 2; ++row) EXPECT_NE(form1->Entries().Cell(row, queue::colProgress), "100%");
  for (int row = 0; row < 2; ++row) EXPECT_FALSE(std::filesystem::exists(Output(row)));
  // The batch ended while paused, so 11 is still the visible one, now disabled.
  EXPECT_TRUE(form1->bsSkinButton11->isVisibleTo(form1.get()));
  EXPECT_FALSE(form1->bsSkinButton11->isEnabled());
  EXPECT_TRUE(form1->bsSkinButton2->isEnabled());
  EXPECT_TRUE(form1->bsSkinMenuSpeedButton1->isEnabled());
  EXPECT_EQ(form1->Engine().TaskCount(), 0);
  // The after-work action runs once after a stop too.
  ASSERT_EQ(actions.requests.size(), 1u);
  EXPECT_EQ(actions.requests[0], "open-folder " + form1->FileOutPutPath);
  // The next start enables the hidden "暂停": a pause is reached by the menu.
  form1->btnStartClick();
  EXPECT_TRUE(form1->N17->isEnabled());
  EXPECT_FALSE(form1->bsSkinButton11->isEnabled());
  form1->btnStopClick();
  // The spy already holds one emission, so the second batch is awaited with count 2.
  ASSERT_TRUE(WaitForBatchEnd(ended, 2));
  EXPECT_EQ(actions.requests.size(), 2u);
}

TEST_F(RunBatch, AFailingEntryWarnsOnceAndTheOthersConvert) {
  AddClips(3, 0.5);
  form5->rbPlaySound->setChecked(true);
  // An output the engine refuses at the start: a name without a known type.
  form1->Entries().SetCell(1, queue::colOutputFile, "clip1.nosuchtype");
  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  form1->btnStartClick();
  ASSERT_TRUE(WaitForBatchEnd(ended));
  // One failing entry out of three gives exactly one warning, and rows 0 and 2 still reach 100%.
  EXPECT_EQ(Warnings(), 1);
  EXPECT_EQ(dialogs.messages.back().title, "QuorvaneMP3格式转换器");
  EXPECT_EQ(form1->Entries().Cell(0, queue::colProgress), "100%");
  EXPECT_NE(form1->Entries().Cell(1, queue::colProgress), "100%");
  EXPECT_EQ(form1->Entries().Cell(2, queue::colProgress), "100%");
  ASSERT_EQ(actions.requests.size(), 1u);
  EXPECT_EQ(actions.requests[0], "play-sound " + paths.soundFile.string());
}

TEST_F(RunBatch, AnEntryMovedDuringTheRunKeepsItsOwnReports) {
  AddClips(2, 0.5);
  form5->rbNothing->setChecked(true);
  form1->Entries().SetCell(1, queue::colOutputFile, "clip1.nosuchtype");  // fails when run
  // The entry that will succeed is identified by its input name rather than its row, because its
  // row changes below.
  const std::string converted = form1->Entries().Cell(0, queue::colInputFile);
  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  form1->btnStartClick();
  form1->SelectEntry(0);
  form1->bsSkinButton4Click();  // the entry that converts moves down, before any report
  ASSERT_EQ(form1->Entries().Cell(1, queue::colInputFile), converted);
  ASSERT_TRUE(WaitForBatchEnd(ended));
  // After the move, the succeeding entry sits in row 1 and must show 100%, while row 0 holds the
  // failing entry; progress reports must follow the entry, not the row it started in.
  EXPECT_EQ(form1->Entries().Cell(1, queue::colProgress), "100%");
  EXPECT_NE(form1->Entries().Cell(0, queue::colProgress), "100%") << "the failed entry claims success";
  EXPECT_EQ(Warnings(), 1);
}

TEST_F(RunBatch, PowerOffIsRequestedOnceAndClosingDuringABatchRunsNoAction) {
  AddClips(1, 0.5);
  form5->rbPowerOff->setChecked(true);
  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  form1->btnStartClick();
  ASSERT_TRUE(WaitForBatchEnd(ended));
  EXPECT_EQ(actions.requests, std::vector<std::string>{"power-off"});

  actions.requests.clear();
  form1->btnClearClick();
  AddClips(2, 10.0, 2, 4, "640x360");
  form1->btnStartClick();
  QTest::qWait(200);
  // Power-off is still checked here, so any after-work request would be a power-off; closing
  // mid-batch must stop the engine and make none.
  form1->close();
  QTest::qWait(200);
  EXPECT_TRUE(actions.requests.empty());
  EXPECT_FALSE(form1->Engine().Working());
}

TEST_F(RunBatch, OptionsAreWrittenOnOkNotOnCancelAndStayBetweenOpenings) {
  form5->cbThreadCount->setCurrentIndex(7);
  form5->rbLowest->setChecked(true);
  form5->btnCancel->click();
  EXPECT_EQ(ini->ReadString("Options", "Thread_Priority", ""), "3");
  // Cancel does not undo: the next batch uses the new priority.
  EXPECT_EQ(form5->ChosenPriority(TThreadPriority::tpNormal), TThreadPriority::tpLowest);
  // Index 7 of the count list stands for eight simultaneous tasks.
  EXPECT_EQ(form5->SimultaneousCount(), 8);
  form5->rbPowerOff->setChecked(true);
  // Checking power-off unchecks open-folder, while rename, a separate choice, stays checked.
  EXPECT_FALSE(form5->rbOpenFolder->isChecked());
  EXPECT_TRUE(form5->rbRename->isChecked());
  form5->cbPreview->setChecked(true);
  EXPECT_TRUE(form1->Engine().Preview()) << "the preview follows the box at once";
  form5->btnOK->click();
  EXPECT_EQ(ini->ReadString("Options", "Thread_Count", ""), "8");
  EXPECT_EQ(ini->ReadString("Options", "Thread_Priority", ""), "1");
  EXPECT_EQ(ini->ReadString("Options", "After_Done", ""), "1");
  EXPECT_EQ(ini->ReadString("Options", "Show_Preview", ""), "1");
  EXPECT_EQ(ini->ReadString("Options", "Overwrite_File", ""), "1");
  // A restart reads them back; the count list starts at "1" again.
  Open();
  EXPECT_EQ(form5->cbThreadCount->currentText(), "1");
  EXPECT_TRUE(form5->rbLowest->isChecked());
  EXPECT_TRUE(form5->rbPowerOff->isChecked());
  EXPECT_TRUE(form1->Engine().Preview());
  EXPECT_EQ(ini->ReadString("Options", "Thread_Count", ""), "0");
}

// A hostile option.ini never keeps the window from starting and converting:
// a value that is no folder is repaired to the default; a pipe, a read-only
// file or a link to a file that is no settings file is reported ("Unable to
// write to ...") and left as it is, the default folder serving the run.
TEST_F(RunBatch, AHostileSettingsFileIsRepairedOrReportedAndTheWindowConverts) {
  // Each case has a name for the trace, a function that builds the bad option.ini at the given
  // path, and whether the window must report it instead of repairing it; in the first case the
  // explicit length 26 keeps the embedded NUL, which a plain C string would cut off after "/tmp".
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path& ini)> make;
    bool reported;
  } cases[] = {
      {"a NUL in OutPath",
       [](const auto& ini) { std::ofstream(ini) << std::string("[OutPath]\nOutPath=/tmp\0/x\n", 26); }, false},
      {"a pipe", [](const auto& ini) { ASSERT_EQ(mkfifo(ini.c_str(), 0644), 0); }, true},
      {"a read-only file",
       [](const auto& ini) {
         // An empty OutPath, then owner-read only, so opening the file for writing fails.
         std::ofstream(ini) << "[OutPath]\nOutPath=\n";
         std::filesystem::permissions(ini, std::filesystem::perms::owner_read);
       },
       true},
      {"a link to a file that is no settings file",
       [this](const auto& ini) { std::filesystem::create_symlink(dir.Write("passwd", "root:x:0:0\n"), ini); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both windows are destroyed before the folders are wiped, because a closing window writes its
    // own files.
    form5.reset();
    form1.reset();
    // Removing exe and home and recreating only exe leaves no settings from the previous case.
    std::filesystem::remove_all(dir / "exe");
    std::filesystem::remove_all(dir / "home");
    std::filesystem::create_directories(dir / "exe");
    c.make(paths.iniFile);
    // symlink_status keeps a link reported as a link, while is_regular_file follows it; for the
    // link case, before holds the target's text, and for the pipe it stays empty, so the content
    // check is skipped.
    const auto type = std::filesystem::symlink_status(paths.iniFile).type();
    const std::string before = std::filesystem::is_regular_file(paths.iniFile) ? TempDir::Read(paths.iniFile) : "";
    dialogs.messages.clear();
    Open();
    // Whether the file is repaired or reported, the run falls back on the default output folder.
    EXPECT_EQ(form1->FileOutPutPath, paths.defaultOutputFolder);
    EXPECT_EQ(form1->Video_OutPut_Folder_Edit->text().toStdString(), paths.defaultOutputFolder);
    if (c.reported) {
      ASSERT_FALSE(dialogs.messages.empty());
      EXPECT_EQ(dialogs.messages[0].text.toStdString(), "Unable to write to " + paths.iniFile.string());
      EXPECT_EQ(std::filesystem::symlink_status(paths.iniFile).type(), type);
      if (!before.empty()) {
        EXPECT_EQ(TempDir::Read(paths.iniFile), before);
      }
    } else {
      EXPECT_TRUE(dialogs.messages.empty());
      // Only in the repaired case is the default written back into the file.
      EXPECT_EQ(ini->ReadString("OutPath", "OutPath", ""), paths.defaultOutputFolder);
    }
    AddClips(1, 0.5);
    QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
    form5->rbNothing->setChecked(true);
    form1->btnStartClick();
    ASSERT_TRUE(WaitForBatchEnd(ended));
    EXPECT_EQ(form1->Entries().Cell(0, queue::colProgress), "100%");
    EXPECT_TRUE(std::filesystem::exists(Output(0)));
  }
}
