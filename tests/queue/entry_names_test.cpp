/*
 * Checks how SettleOutputNames, ClashOf, FreeOutputName and ClashMessage settle the output names
 * of a Queue before a start. It covers duplicates between entries, names of files that already
 * exist, and outputs that would land on an input of the queue. Each fixture entry is appended as a
 * row with an empty pair, so only the output name and the naming options decide the outcome.
 * Names() then reads the output column back as one space-separated string.
 */
#include "queue/entry_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

using namespace queue;

class EntryNames : public ::testing::Test {
 protected:
  // Stores an empty pair at the next free slot right after the append, as an add does, so the
  // entry owns a pair whose FileName the settling can fill.
  void Add(const std::string& input, const std::string& output) {
    Row r;
    r[colInputFile] = input;
    r[colOutputFile] = output;
    q.Append(r);
    q.StorePair(q.NextFreePair(), {}, {});
  }
  std::string Names() const {
    std::string s;
    for (int i = 0; i < q.Count(); ++i) s += q.Cell(i, colOutputFile) + " ";
    return s;
  }
  TempDir dir;
  Queue q;
  // Initialised from dir, which is declared earlier and so is already constructed when this runs.
  std::string folder = dir.path().string();
};

TEST_F(EntryNames, AutoRenamingNumbersEveryNameThatIsTakenAtTheStart) {
  dir.Write("old.mp3", "the result of an earlier run");
  Add("/a/song.wav", "song.mp3");
  Add("/b/song.wav", "song.mp3");   // same name from another folder
  Add("/a/song.wav", "song.mp3");   // the same file added again
  Add("/a/old.wav", "old.mp3");     // its output appeared since the add
  Add("/a/x.wav", "song_1.mp3");    // a numbered name already given
  Add("/a/y.wav", "2024_12.mp3");
  Add("/a/z.wav", "2024_12.mp3");   // counts on from 12
  // With overwriting off, both rules number taken names, so the same result is expected twice. Row
  // 4's song_1 is taken by row 1 and counts on to song_3, and row 6 counts on from 12 to 13.
  for (auto rule : {ClashRule::Number, ClashRule::Refuse}) {
    // The swap makes each rule run on the unrenamed names, and the swap back at the end restores
    // them for the next rule.
    Queue copy = q;
    std::swap(copy, q);
    EXPECT_FALSE(SettleOutputNames(q, {folder, false}, rule));
    EXPECT_EQ(Names(), "song.mp3 song_1.mp3 song_2.mp3 old_1.mp3 song_3.mp3 2024_12.mp3 2024_13.mp3 ");
    // The pair's output path is rewritten from the folder and the new name.
    EXPECT_EQ(q.OO1[1].FileName, folder + "/song_1.mp3");
    std::swap(copy, q);
  }
  EXPECT_EQ(TempDir::Read(dir / "old.mp3"), "the result of an earlier run");
}

TEST_F(EntryNames, OverwritingRefusesOrNumbersOnlyClashesBetweenEntriesAndInputs) {
  dir.Write("old.mp3", "may be overwritten: the user chose it");
  const std::string input = dir.Write("in.mp3", "an input").string();
  Add("/a/song.wav", "song.mp3");
  Add("/b/song.wav", "song.mp3");
  Add("/a/old.wav", "old.mp3");
  const Queue before = q;
  // Overwriting lets old.mp3 stand, but two entries on one name still clash: row 1 against the
  // earlier row 0.
  const auto clash = SettleOutputNames(q, {folder, true}, ClashRule::Refuse);
  ASSERT_TRUE(clash);
  EXPECT_EQ(clash->row, 1);
  EXPECT_EQ(clash->other, 0);
  EXPECT_FALSE(clash->withInput);
  EXPECT_EQ(Names(), "song.mp3 song.mp3 old.mp3 ") << "a refused batch renames nothing";
  EXPECT_EQ(ClashMessage(q, *clash),
            "以下两个文件的输出文件相同：\n/a/song.wav\n/b/song.wav\n输出文件：" + folder +
                "/song.mp3\n转换没有开始。请重命名输出文件，或在选项中选择“自动重命名输出文件”。");

  // Numbering renames only the clash between entries; the existing old.mp3 is kept because
  // overwriting is on.
  EXPECT_FALSE(SettleOutputNames(q, {folder, true}, ClashRule::Number));
  EXPECT_EQ(Names(), "song.mp3 song_1.mp3 old.mp3 ");

  // An entry writing an input of the queue, its own or another's: never.
  q = before;
  q.SetCell(1, colOutputFile, "song_b.mp3");
  Add(input, "x.mp3");
  // Row 0 now writes the file that row 3 reads, so the clash is withInput and names row 3 as
  // other.
  q.SetCell(0, colOutputFile, "in.mp3");
  const auto onInput = SettleOutputNames(q, {folder, true}, ClashRule::Refuse);
  ASSERT_TRUE(onInput);
  EXPECT_TRUE(onInput->withInput);
  EXPECT_EQ(onInput->other, 3);
  EXPECT_TRUE(ClashMessage(q, *onInput).starts_with("文件“/a/song.wav”的输出文件会覆盖转换列表中的输入文件："));
  // An entry whose output is its own input clashes with itself, so row and other are both 3;
  // numbering moves it to in_1.mp3.
  q.SetCell(3, colOutputFile, "in.mp3");
  q.SetCell(0, colOutputFile, "song.mp3");
  const auto onOwn = SettleOutputNames(q, {folder, true}, ClashRule::Refuse);
  ASSERT_TRUE(onOwn);
  EXPECT_EQ(onOwn->row, 3);
  EXPECT_EQ(onOwn->other, 3);
  EXPECT_TRUE(ClashMessage(q, *onOwn).find("的输出文件就是它自己") != std::string::npos);
  EXPECT_FALSE(SettleOutputNames(q, {folder, true}, ClashRule::Number));
  EXPECT_EQ(Names(), "song.mp3 song_b.mp3 old.mp3 in_1.mp3 ");
  EXPECT_EQ(TempDir::Read(input), "an input");
}

TEST_F(EntryNames, AnInputIsKnownUnderAnotherSpelling) {
  const auto input = dir.Write("sub/in.wav", "an input");
  // The input is reached through a link to sub, so it is the same file as sub/in.wav only once the
  // paths are resolved.
  std::filesystem::create_directory_symlink(dir / "sub", dir / "link");
  Add((dir / "link" / "in.wav").string(), "in.mp3");
  Add("/a/b.wav", "in.wav");
  const std::string folder2 = (dir / "sub").string();
  const auto clash = ClashOf(q, 1, "in.wav", folder2);
  ASSERT_TRUE(clash);
  EXPECT_TRUE(clash->withInput);
  EXPECT_EQ(clash->other, 0);
  // Even with overwriting on, a name held by an input is numbered.
  EXPECT_EQ(FreeOutputName(q, 1, "in.wav", {folder2, true}), "in_1.wav");
  EXPECT_FALSE(ClashOf(q, 1, "new.wav", folder2));
}
