/*
 * Tests how the main window adds files to the conversion queue. It covers the single-file,
 * multiple-file and folder choosers, dropping, the entry limit, and files that cannot be read or
 * converted. The WindowTest fixture provides form1, a temporary dir and scripted dialogs: their
 * queued answers are taken one per chooser call, and their titles, filters, start folders and
 * messages are recorded. testmedia writes real sound and video files for the engine to probe.
 */
#include <QFileInfo>
#include <QSignalSpy>

#include "engine/probe.h"
#include "queue/texts.h"
#include "tests/app/window_fixture.h"
#include "tests/support/media.h"

namespace {

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

}  // namespace

class AddFiles : public WindowTest {
 protected:
  // Reads one cell of the window's entry table by row and column.
  std::string Cell(int row, queue::Column c) { return form1->Entries().Cell(row, c); }
  std::string Input(int row) { return Cell(row, queue::colInputFile); }
};

TEST_F(AddFiles, OneFileBecomesAnEntryWithAllItsColumnsAndIsSelected) {
  // The space in the name is carried into the output name checked below.
  const auto clip = testmedia::Clip(dir / "in" / "clip one.avi", 1.0);
  dialogs.files = {Q(clip)};
  form1->btnAddClick();
  ASSERT_EQ(form1->Entries().Count(), 1);
  EXPECT_EQ(dialogs.titles.last(), "打开文件");
  // The chooser offers 42 filters, with the catch-all first and AIFF last.
  EXPECT_EQ(dialogs.lastFilters.size(), 42);
  EXPECT_EQ(dialogs.lastFilters.first().text, "所有文件格式 (*.*)");
  EXPECT_EQ(dialogs.lastFilters.last().patterns, QStringList({"*.aif", "*.aiff"}));
  EXPECT_EQ(Input(0), clip.string());
  // A one-second clip shows as 00:00:01.
  EXPECT_EQ(Cell(0, queue::colDuration), "00:00:01");
  EXPECT_EQ(Cell(0, queue::colSize), queue::SizeText(std::filesystem::file_size(clip)));
  EXPECT_EQ(Cell(0, queue::colOutputFile), "clip one.mp3");
  EXPECT_EQ(Cell(0, queue::colTaskNumber), "1");
  // The selection code and choices columns are compared as the raw strings the default MP3 choice
  // produces.
  EXPECT_EQ(Cell(0, queue::colSelectionCode), "100");
  EXPECT_EQ(Cell(0, queue::colChoices), "000010000004");
  EXPECT_EQ(Cell(0, queue::colAudioCodec), "libmp3lame");
  EXPECT_EQ(Cell(0, queue::colAudioBitrate), "128000");
  EXPECT_EQ(Cell(0, queue::colSampleRate), "44100");
  EXPECT_EQ(Cell(0, queue::colNoVideo), "True");
  EXPECT_EQ(Cell(0, queue::colProgress), "");
  // Only the pair for the one entry is marked in use; the next slot stays free.
  EXPECT_TRUE(form1->Entries().PairInUse(0));
  EXPECT_FALSE(form1->Entries().PairInUse(1));
  EXPECT_EQ(form1->Entries().OO1[0].FileName, form1->FileOutPutPath + "/clip one.mp3");
  EXPECT_EQ(form1->SelectedEntry(), 0);
  // A non-empty queue hides the placeholder panel and enables the start button.
  EXPECT_FALSE(form1->bsSkinPanel5->isVisibleTo(form1.get()));
  EXPECT_TRUE(form1->bsSkinButton2->isEnabled());
  EXPECT_TRUE(form1->LogText().contains("***Can do convert."));
}

TEST_F(AddFiles, SeveralFilesAreQueuedLastFirstAndUnreadableOnesSkipped) {
  const auto a = testmedia::Tone(dir / "a.wav");
  const auto b = dir.Write("b.wav", "this is not a sound");
  const auto c = testmedia::Tone(dir / "c.wav");
  dialogs.fileLists = {{Q(a), Q(b), Q(c)}};
  // Chosen order a, b, c: b fails to load, and the two good files are queued last first, so c is
  // row 0 and a row 1. The selection lands on row 1.
  form1->Button8Click();
  ASSERT_EQ(form1->Entries().Count(), 2);
  EXPECT_EQ(Input(0), c.string());
  EXPECT_EQ(Input(1), a.string());
  EXPECT_EQ(form1->SelectedEntry(), 1);
  EXPECT_TRUE(form1->LogText().contains("***File load error: "));
  // The file the user chose and could not have is named, with the reason.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "提示");
  // The message names the file by its name alone, followed by the engine's reason.
  EXPECT_EQ(dialogs.messages[0].text,
            "以下文件没有添加到转换列表：\nb.wav：Invalid data found when processing input");
  // The same file twice gives two entries naming the same output.
  dialogs.files = {Q(a)};
  form1->btnAddClick();
  // The single-file add appends at row 2, after the rows from the multiple add.
  EXPECT_EQ(Cell(2, queue::colOutputFile), Cell(1, queue::colOutputFile));
}

TEST_F(AddFiles, AFolderBringsItsMediaFilesAndSaysSoWhenItHasNone) {
  const auto folder = dir / "folder";
  testmedia::Tone(folder / "x.wav");
  testmedia::Clip(folder / "y.mp4");
  // The folder holds two media files, a text file and a subfolder with a third sound file. Only
  // x.wav and y.mp4 are added, so text files are skipped and the subfolder is not searched.
  dir.Write("folder/notes.txt", "hello");
  testmedia::Tone(folder / "sub" / "z.wav");
  dialogs.folders = {Q(folder)};
  form1->Button12Click();
  EXPECT_EQ(dialogs.titles.last(), "选择目录");
  ASSERT_EQ(form1->Entries().Count(), 2);
  QStringList names;
  for (int i = 0; i < 2; ++i) names << QString::fromStdString(Input(i));
  // Sorted because this test checks which files are added, not their order.
  names.sort();
  EXPECT_EQ(names, QStringList({Q(folder / "x.wav"), Q(folder / "y.mp4")}));
  EXPECT_TRUE(dialogs.messages.empty());

  dir.Write("texts/a.txt", "a");
  dir.Write("texts/b.txt", "b");
  dialogs.folders = {Q(dir / "texts")};
  form1->Button12Click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "提示");
  EXPECT_EQ(dialogs.messages[0].text, "在该目录没有发现可以用的视频或音频文件！");
  EXPECT_EQ(form1->Entries().Count(), 2);
  // The chooser opens where it was last confirmed; a cancel adds nothing.
  dialogs.folders = {QString()};
  form1->Button12Click();
  EXPECT_EQ(dialogs.starts.last(), Q(dir / "texts"));
  EXPECT_EQ(form1->Entries().Count(), 2);
}

TEST_F(AddFiles, CancelledOrMissingChoicesAddNothing) {
  // A cancel and a path that does not exist, for each of the two file choosers; neither adds an
  // entry or shows a message, so the placeholder stays shown.
  dialogs.files = {QString(), Q(dir / "gone.wav")};
  form1->btnAddClick();
  form1->btnAddClick();
  dialogs.fileLists = {{}, {Q(dir / "gone.wav")}};
  form1->Button8Click();
  form1->Button8Click();
  EXPECT_EQ(form1->Entries().Count(), 0);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(form1->bsSkinPanel5->isVisibleTo(form1.get()));
}

TEST_F(AddFiles, DroppedFilesAndFoldersAreAddedAsSeveralFiles) {
  const auto a = testmedia::Tone(dir / "drop" / "a.wav");
  const auto b = testmedia::Tone(dir / "drop" / "inner" / "b.wav");
  // A dropped folder is searched for its media file. The two paths are queued last first, putting
  // b, found in the folder, at row 0 and a at row 1.
  form1->AddDroppedPaths({Q(a), Q(dir / "drop" / "inner")});
  ASSERT_EQ(form1->Entries().Count(), 2);
  EXPECT_EQ(Input(0), b.string());
  EXPECT_EQ(Input(1), a.string());
}

TEST_F(AddFiles, The502ndFileIsRefusedWithAMessageAndNothingIsCorrupted) {
  // AddRow fills the table directly up to kMaxEntries, with no chooser or engine involved.
  for (int i = 0; i < queue::kMaxEntries; ++i)
    AddRow("/in/" + std::to_string(i) + ".wav", std::to_string(i) + ".mp3", 100, "000010000004");
  const auto extra = testmedia::Tone(dir / "extra.wav");
  dialogs.files = {Q(extra)};
  form1->btnAddClick();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "提示");
  EXPECT_TRUE(dialogs.messages[0].text.contains("501"));
  EXPECT_EQ(form1->Entries().Count(), queue::kMaxEntries);
  // Row 500 still holds the file put there, so the refused add overwrote nothing.
  EXPECT_EQ(Input(500), "/in/500.wav");
  // The refused file never became an engine task.
  EXPECT_EQ(form1->Engine().TaskCount(), 0);
}

TEST_F(AddFiles, AddingWhileAnEntryIsSelectedKeepsThatEntrysChoices) {
  const auto a = testmedia::Tone(dir / "a.wav");
  dialogs.files = {Q(a), Q(a)};
  form1->btnAddClick();
  // Changing a list while an entry is selected updates that entry's bitrate and choices.
  form1->bsSkinComboBox3->setCurrentIndex(4);  // 48 kbps for the selected entry
  ASSERT_EQ(Cell(0, queue::colAudioBitrate), "48000");
  // The second add must leave the selected entry's choices as they are and not reset them to
  // defaults.
  form1->btnAddClick();
  EXPECT_EQ(Cell(0, queue::colAudioBitrate), "48000");
  EXPECT_EQ(Cell(0, queue::colChoices), "000004000004");
  // The new entry is built from what the lists showed.
  EXPECT_EQ(Cell(1, queue::colAudioBitrate), "48000");
}

TEST_F(AddFiles, AFileTheEngineRefusesIsNamedWithItsReason) {
  // Pictures without sound cannot become an MP3.
  const auto silent = dir / "silent.mp4";
  // testmedia::Run takes encoder arguments. These make a one-second file with a picture stream and
  // no audio stream.
  ASSERT_TRUE(testmedia::Run("-f lavfi -i testsrc=duration=1:size=160x120 -c:v mpeg4 \"" +
                             silent.string() + "\""));
  dialogs.files = {Q(silent)};
  form1->btnAddClick();
  EXPECT_EQ(form1->Entries().Count(), 0);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.startsWith("以下文件没有添加到转换列表：\nsilent.mp4："))
      << dialogs.messages[0].text.toStdString();
  EXPECT_TRUE(form1->LogText().contains("***Cannot do convert, error: "));
  // The engine accepted the file as a task, refused the conversion, and the window then removed
  // the task.
  EXPECT_EQ(form1->Engine().TaskCount(), 0) << "the refused task is removed";
}

TEST_F(AddFiles, AFolderIsTakenInNaturalNameOrderAndQueuedLastFirst) {
  const auto folder = dir / "album";
  for (const char* name : {"track10.wav", "Track1.wav", "track2.wav", "track9.wav"})
    testmedia::Tone(folder / name, 0.2);
  dialogs.folders = {Q(folder)};
  form1->Button12Click();
  ASSERT_EQ(form1->Entries().Count(), 4);
  QStringList names;
  for (int i = 0; i < 4; ++i) names << QFileInfo(QString::fromStdString(Input(i))).fileName();
  EXPECT_EQ(names, QStringList({"track10.wav", "track9.wav", "track2.wav", "Track1.wav"}));
}
