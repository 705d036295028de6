// Names and failures of queue entries in the window: safe output names,
// the rename editor, failure warnings and the progress column.
#include <QSignalSpy>
#include <QTest>

#include "engine/probe.h"
#include "tests/app/window_fixture.h"
#include "tests/support/media.h"

namespace {
QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

class EntryEdit : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    form5->rbNothing->setChecked(true);
  }
  // Adds the files as the several-files add does, in the format at the
  // selection code; the queue then lists them last first.
  void Add(const std::vector<std::filesystem::path>& files, int category = 0, int format = 0) {
    form1->SelectCategory(category);
    form1->SelectFormat(format);
    QStringList list;
    for (const auto& f : files) list << Q(f);
    dialogs.fileLists = {list};
    form1->Button8Click();
  }
  std::string Cell(int row, queue::Column c) { return form1->Entries().Cell(row, c); }
  std::filesystem::path Output(int row) { return std::filesystem::path(form1->FileOutPutPath) / Cell(row, queue::colOutputFile); }
  bool Run() {
    QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
    form1->btnStartClick();
    for (int i = 0; i < 900 && ended.isEmpty() && form1->Engine().Working(); ++i) ended.wait(100);
    return !ended.isEmpty();
  }
  void WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) QTest::qWait(20);
    ASSERT_TRUE(done());
  }
  std::vector<std::string> Texts(const char* kind) {
    std::vector<std::string> t;
    for (const auto& m : dialogs.messages)
      if (m.kind == kind) t.push_back(m.text.toStdString());
    return t;
  }
  bool Converted(const std::filesystem::path& file) {
    TFFProbe probe;
    return probe.LoadFile(file.string()) && probe.FileStreamInfo().AudioStreams() == 1;
  }
};

TEST_F(EntryEdit, TwoEntriesWithOneOutputAreRefusedWhenOverwritingAndNumberedWhenRenaming) {
  const auto a = testmedia::Tone(dir / "in" / "a.wav", 0.3);
  Add({a, a});
  ASSERT_EQ(Cell(0, queue::colOutputFile), "a.mp3");
  ASSERT_EQ(Cell(1, queue::colOutputFile), "a.mp3");

  form5->rbOverwrite->setChecked(true);
  form1->btnStartClick();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "提示");
  EXPECT_EQ(dialogs.messages[0].text.toStdString(),
            "以下两个文件的输出文件相同：\n" + a.string() + "\n" + a.string() + "\n输出文件：" +
                Output(0).string() + "\n转换没有开始。请重命名输出文件，或在选项中选择“自动重命名输出文件”。");
  EXPECT_FALSE(form1->Engine().Working());
  EXPECT_TRUE(form1->bsSkinButton2->isEnabled()) << "the controls stay idle";
  EXPECT_TRUE(form1->bsSkinOfficeComboBox1->isEnabled());
  EXPECT_FALSE(std::filesystem::exists(Output(0)));

  form5->rbRename->setChecked(true);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Cell(0, queue::colOutputFile), "a.mp3");
  EXPECT_EQ(Cell(1, queue::colOutputFile), "a_1.mp3") << "the name shown is the name written";
  EXPECT_TRUE(Converted(Output(0)));
  EXPECT_TRUE(Converted(Output(1)));
  const auto firstRun = std::filesystem::last_write_time(Output(0));

  // A second run writes beside the first one's results, not over them.
  ASSERT_TRUE(Run());
  EXPECT_EQ(Cell(0, queue::colOutputFile), "a_2.mp3");
  EXPECT_EQ(Cell(1, queue::colOutputFile), "a_3.mp3");
  EXPECT_EQ(std::filesystem::last_write_time(std::filesystem::path(form1->FileOutPutPath) / "a.mp3"), firstRun);
  EXPECT_TRUE(Converted(Output(1)));
  EXPECT_TRUE(Texts("warning").empty());
}

TEST_F(EntryEdit, ARenameOrAFormatChangeNeverTakesAnExistingFileOrAnInputWhenRenaming) {
  const auto out = std::filesystem::path(form1->FileOutPutPath);
  dir.Write((out / "taken.mp3").lexically_relative(dir.path()).string(), "an earlier result");
  // An input that lies in the output folder.
  const auto inside = testmedia::Tone(out / "inside.wav", 0.3);
  const auto a = testmedia::Tone(dir / "in" / "a.wav", 0.3);
  Add({inside, a});  // rows: a, inside
  form1->SelectEntry(0);
  form1->N26Click();
  form1->edt->setText("taken");
  form1->edtExit();
  EXPECT_EQ(Cell(0, queue::colOutputFile), "taken_1.mp3");

  // Onto the other entry's input: WAV gives "inside.wav", which exists.
  form1->bsSkinOfficeComboBox1->setCurrentIndex(2);  // WAV
  form1->bsSkinOfficeComboBox1Change();
  EXPECT_EQ(Cell(0, queue::colOutputFile), "taken_1.wav");
  form1->N26Click();
  form1->edt->setText("inside");
  form1->edtExit();
  EXPECT_EQ(Cell(0, queue::colOutputFile), "inside_1.wav");

  // Overwriting: an input is still never written; the name is refused.
  form5->rbOverwrite->setChecked(true);
  form1->N26Click();
  form1->edt->setText("inside");
  form1->edtExit();
  EXPECT_EQ(Cell(0, queue::colOutputFile), "inside_1.wav");
  EXPECT_FALSE(form1->edt->isHidden()) << "the name is to be mended";
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "“inside.wav”是转换列表中的输入文件，不能作为输出文件！");
  form1->edt->setText("taken");
  form1->edtExit();
  EXPECT_EQ(Cell(0, queue::colOutputFile), "taken.wav");
  ASSERT_TRUE(Run());
  EXPECT_TRUE(Converted(inside)) << "the input is whole";
  EXPECT_TRUE(Converted(out / "taken.wav"));
}

TEST_F(EntryEdit, TheRenameEditorKeepsTheListStillCommitsToItsRowAndReportsARefusalOnce) {
  for (const char* name : {"A", "B", "C"}) AddRow(std::string("/in/") + name + ".wav", std::string(name) + ".mp3", 100, "000010000004");
  form1->ApplyState(app::Operation::FileAdded);
  form1->SelectEntry(0);
  form1->lvFilesDblClick();
  ASSERT_FALSE(form1->edt->isHidden());
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_End})
    QTest::keyClick(form1->edt, key);
  EXPECT_EQ(form1->SelectedEntry(), 0) << "the keys moved the list under the editor";
  QTest::keyClicks(form1->edt, "x");
  EXPECT_EQ(form1->edt->text(), "Ax");
  // Whatever selects another row meanwhile, the rename lands where it began.
  form1->SelectEntry(2);
  form1->edtExit();
  EXPECT_EQ(Cell(0, queue::colOutputFile), "Ax.mp3");
  EXPECT_EQ(Cell(2, queue::colOutputFile), "C.mp3");

  // A refused name: one message, even though the box takes the focus (and
  // with it ends the editor's) while it is open; the editor stays with the text.
  dialogs.whileInformationOpen = [this] { form1->edtExit(); };
  form1->SelectEntry(1);
  form1->N26Click();
  for (const std::string& bad : {std::string("a/b"), std::string(252, 'x')}) {
    SCOPED_TRACE(bad.substr(0, 10));
    dialogs.messages.clear();
    form1->edt->setText(QString::fromStdString(bad));
    form1->edtExit();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(form1->edt->isHidden());
    EXPECT_EQ(form1->edt->text().toStdString(), bad);
    EXPECT_EQ(Cell(1, queue::colOutputFile), "B.mp3");
  }
  form1->edt->setText(QString(251, 'y'));  // 255 bytes with ".mp3"
  form1->edtExit();
  EXPECT_TRUE(form1->edt->isHidden());
  EXPECT_EQ(Cell(1, queue::colOutputFile), std::string(251, 'y') + ".mp3");
}

TEST_F(EntryEdit, ARenameDuringABatchReachesAWaitingEntryAndIsRefusedForOneThatBegan) {
  const auto a = testmedia::Clip(dir / "in" / "a.mp4", 6.0, "640x360");
  const auto b = testmedia::Clip(dir / "in" / "b.mp4", 6.0, "640x360");
  Add({b, a}, 2, 4);  // H.264, one at a time: rows a, b
  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  form1->btnStartClick();
  WaitUntil([&] { return !Cell(0, queue::colProgress).empty(); });
  form1->btnPauseClick();  // a has begun and b waits, however fast they run
  form1->SelectEntry(0);
  form1->lvFilesDblClick();
  EXPECT_TRUE(form1->edt->isHidden()) << "no rename for an entry that has begun";
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "该文件已经开始转换，不能再重命名！");

  form1->SelectEntry(1);
  form1->lvFilesDblClick();
  form1->edt->setText("second");
  form1->edtExit();
  EXPECT_EQ(Cell(1, queue::colOutputFile), "second.mp4");
  // Opened while it waits, committed once it has begun: refused.
  form1->lvFilesDblClick();
  form1->edt->setText("third");
  form1->btnResumeClick();
  WaitUntil([&] { return !Cell(1, queue::colProgress).empty(); });
  form1->btnPauseClick();
  form1->edtExit();
  form1->btnResumeClick();
  EXPECT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(Cell(1, queue::colOutputFile), "second.mp4");

  for (int i = 0; i < 900 && ended.isEmpty(); ++i) ended.wait(100);
  ASSERT_FALSE(ended.isEmpty());
  EXPECT_EQ(Cell(1, queue::colProgress), "100%");
  TFFProbe probe;
  EXPECT_TRUE(probe.LoadFile(Output(1).string())) << "the name shown is the name written";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(form1->FileOutPutPath) / "b.mp4"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(form1->FileOutPutPath) / "third.mp4"));
}

TEST_F(EntryEdit, AFailedEntryIsNamedWithItsReasonAndShowsFailed) {
  const auto gone = testmedia::Tone(dir / "in" / "gone.wav", 0.3);
  const auto bad = testmedia::Clip(dir / "in" / "bad.mp4", 0.3);
  const auto good = testmedia::Clip(dir / "in" / "good.mp4", 1.0);
  const auto late = testmedia::Clip(dir / "in" / "late.mp4", 0.3);
  Add({late, good, bad, gone}, 1, 0);  // AVI; rows gone, bad, good, late
  std::filesystem::remove(gone);
  form1->Entries().SetCell(1, queue::colFrameSize, "big");  // the engine refuses this output
  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  form1->btnStartClick();
  // Where "late" is to be written, a folder appears while "good" converts.
  std::filesystem::create_directories(Output(3));
  for (int i = 0; i < 600 && ended.isEmpty(); ++i) ended.wait(100);
  ASSERT_FALSE(ended.isEmpty());

  const auto warnings = Texts("warning");
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0], "文件“" + gone.string() + "”转换失败：\n文件不存在：No such file or directory");
  EXPECT_EQ(warnings[1], "文件“" + bad.string() + "”转换失败：\nIncorrect frame size");
  EXPECT_TRUE(warnings[2].starts_with("文件“" + late.string() + "”转换失败：\n这是一个文件夹：")) << warnings[2];
  EXPECT_EQ(dialogs.messages.back().title, "QuorvaneMP3格式转换器");
  EXPECT_EQ(Cell(0, queue::colProgress), "失败");
  EXPECT_EQ(Cell(1, queue::colProgress), "失败");
  EXPECT_EQ(Cell(2, queue::colProgress), "100%");
  EXPECT_EQ(Cell(3, queue::colProgress), "失败");
}

TEST_F(EntryEdit, EntriesThatDidNotRunInAStoppedBatchKeepNoEarlierResult) {
  const auto a = testmedia::Clip(dir / "in" / "a.mp4", 6.0, "640x360");
  const auto b = testmedia::Clip(dir / "in" / "b.mp4", 0.3);
  Add({b, a}, 2, 4);  // rows a (long), b
  ASSERT_TRUE(Run());
  ASSERT_EQ(Cell(1, queue::colProgress), "100%");
  QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
  form1->btnStartClick();
  WaitUntil([&] { return !Cell(0, queue::colProgress).empty(); });
  form1->btnPauseClick();  // so that a stops before its end, however fast it runs
  form1->btnStopClick();
  for (int i = 0; i < 600 && ended.isEmpty(); ++i) ended.wait(100);
  EXPECT_NE(Cell(0, queue::colProgress), "100%");
  EXPECT_NE(Cell(0, queue::colProgress), "");
  EXPECT_EQ(Cell(1, queue::colProgress), "") << "b did not run in this batch";
  EXPECT_EQ(Cell(1, queue::colOutputSize), "");
}
