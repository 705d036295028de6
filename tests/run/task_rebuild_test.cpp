/*
 * Tests run::RebuildTasks, which turns queue rows into engine tasks and rebuilds each row's output
 * record from the row alone. The fixture loads the engine library before every test. Add appends a
 * row whose progress and position look finished, and stores a stale record in a pair, so the tests
 * can see that nothing of it survives. The tests check three things: refused rows carry a reason,
 * show the failed mark and get no task; a name clash under ClashRule::Refuse leaves the engine and
 * the queue untouched; and ClashRule::Number renames instead.
 */
#include "run/task_rebuild.h"

#include <gtest/gtest.h>

#include <cstring>

#include "catalogue/formats.h"
#include "engine/dispatcher.h"
#include "queue/entry.h"
#include "queue/entry_fields.h"
#include "run/progress_texts.h"
#include "tests/support/media.h"
#include "tests/support/temp_dir.h"

using namespace queue;

namespace {

// Builds a FormatChoice from the category position and format index found for the selection code,
// plus that format's default choices. The lookup result is dereferenced unchecked, so only codes
// present in the catalogue may be passed.
FormatChoice Format(int selectionCode) {
  const auto e = catalogue::FindBySelectionCode(selectionCode);
  return {e->category->position, e->format->index, catalogue::DefaultChoices(e->formatCode())};
}

}  // namespace

class TaskRebuild : public ::testing::Test {
 protected:
  // ASSERT in SetUp ends the test at once if loading fails, since every test counts engine tasks.
  void SetUp() override { ASSERT_TRUE(engine.LoadAVLib("")); }
  // An entry of the format, with stale progress and a stale record.
  void Add(const std::filesystem::path& input, const std::string& output, int selectionCode) {
    Row r;
    r[colInputFile] = input.string();
    r[colOutputFile] = output;
    r[colProgress] = "100%";
    r[colPosition] = "00:00:01";
    const FormatChoice f = Format(selectionCode);
    // Writes the chosen format and its settings into the row's cells, so the rebuild has a format
    // to build the record from.
    WriteFormat(f, *SettingsOf(f), r);
    q.Append(r);
    TOutputOptions stale;
    stale.FrameSize = "1280*720";
    stale.FrameRate = "15.00";
    stale.AudioCodec = "libopencore_amrnb";
    stale.TargetType = TOptionTargetType::ttVCD;
    stale.VideoFilters = "hflip";
    // These values are ones the rebuilt record must not keep. The first test expects each one back
    // empty or as ttIgnore.
    q.StorePair(q.NextFreePair(), {}, stale);
  }

  TempDir dir;
  // Declared before engine on purpose: members are built in declaration order, and engine takes a
  // reference to dispatcher.
  TQueueDispatcher dispatcher;
  TFFmpegVCL engine{dispatcher};
  Queue q;
  OutputNaming naming{(dir / "out").string(), false};
};

TEST_F(TaskRebuild, TheRecordIsBuiltAfreshFromTheRowAndProgressStartsEmpty) {
  const auto clip = testmedia::Clip(dir / "clip.mp4", 0.3);
  Add(clip, "clip.mpg", 206);
  // Choice index 0 is applied for resolution and frame rate; afterwards the rebuilt record's
  // FrameSize and FrameRate are expected empty.
  ApplyChoice(q, 0, catalogue::ChoiceKind::Resolution, 0, "保持原分辨率");
  ApplyChoice(q, 0, catalogue::ChoiceKind::FrameRate, 0, "保持原帧速率");
  const run::Rebuild r = run::RebuildTasks(q, engine, naming, ClashRule::Refuse);
  EXPECT_FALSE(r.clash);
  EXPECT_TRUE(r.refused.empty());
  ASSERT_EQ(r.rowOfTask, std::vector<int>{0});
  EXPECT_EQ(engine.TaskCount(), 1);
  // Add stored its record in the first free pair, which is pair 0 in an empty queue, so OO1[0] is
  // that record after rebuilding.
  const TOutputOptions& o = q.OO1[0];
  EXPECT_EQ(o.FrameSize, "") << "nothing of an earlier record survives";
  EXPECT_EQ(o.FrameRate, "");
  EXPECT_EQ(o.AudioCodec, "");
  EXPECT_EQ(o.TargetType, TOptionTargetType::ttIgnore);
  EXPECT_EQ(o.VideoFilters, "");
  EXPECT_EQ(o.VideoCodec, "mpeg1video");
  EXPECT_EQ(o.FileName, naming.folder + "/clip.mpg");
  EXPECT_TRUE(q.PairInUse(0)) << "the pair mark stays in the stored record";
  // Every progress column is cleared, although Add had set progress to "100%" and a position.
  for (int c : run::kProgressColumns) EXPECT_EQ(q.Cell(0, c), "") << c;
}

TEST_F(TaskRebuild, RefusedEntriesSayWhyShowFailedAndHaveNoTask) {
  const auto a = testmedia::Tone(dir / "a.wav", 0.3);
  const auto gone = testmedia::Tone(dir / "gone.wav", 0.3);
  const auto c = testmedia::Tone(dir / "c.wav", 0.3);
  const auto d = testmedia::Clip(dir / "d.mp4", 0.3);
  Add(a, "a.mp3", 100);
  Add(gone, "gone.mp3", 100);
  Add(c, "c.mp3", 100);
  Add(d, "d.avi", 200);
  // The input is removed after Add, so row 1 names a file that no longer exists.
  std::filesystem::remove(gone);
  q.SetCell(2, colAudioCodec, "no_such_encoder");  // the output is refused
  q.SetCell(3, colFrameSize, "big");
  const run::Rebuild r = run::RebuildTasks(q, engine, naming, ClashRule::Refuse);
  EXPECT_EQ(r.rowOfTask, std::vector<int>{0});
  ASSERT_EQ(r.refused.size(), 3u);
  EXPECT_EQ(r.refused[0].row, 1);
  // The reason contains the system's text for ENOENT, as produced by strerror.
  EXPECT_NE(r.refused[0].error.find(std::strerror(ENOENT)), std::string::npos) << r.refused[0].error;
  EXPECT_EQ(r.refused[1].row, 2);
  EXPECT_NE(r.refused[1].error.find("no_such_encoder"), std::string::npos) << r.refused[1].error;
  EXPECT_EQ(r.refused[2].error, "Incorrect frame size");
  EXPECT_EQ(engine.TaskCount(), 1) << "a refused output leaves no task behind";
  EXPECT_EQ(q.Cell(0, colProgress), "");
  // The refused rows 1 to 3 show kFailedProgress, while the started row 0 has its progress
  // cleared.
  for (int row : {1, 2, 3}) EXPECT_EQ(q.Cell(row, colProgress), run::kFailedProgress);
  // TaskOf maps a row to its task index, and gives -1 for a row without a task.
  EXPECT_EQ(r.TaskOf(0), 0);
  EXPECT_EQ(r.TaskOf(1), -1);
}

TEST_F(TaskRebuild, ARefusedBatchAddsNoTaskAndChangesNothing) {
  const auto a = testmedia::Tone(dir / "a.wav", 0.3);
  Add(a, "a.mp3", 100);
  Add(a, "a.mp3", 100);
  const Row before = q.RowAt(0);
  // Both rows name the same output, and the second field of the naming is true here. Under Refuse
  // the clash is reported at the later row, row 1.
  const run::Rebuild r = run::RebuildTasks(q, engine, {naming.folder, true}, ClashRule::Refuse);
  ASSERT_TRUE(r.clash);
  EXPECT_EQ(r.clash->row, 1);
  EXPECT_EQ(engine.TaskCount(), 0);
  EXPECT_EQ(q.RowAt(0), before) << "not even the progress columns";
  // The command line numbers instead.
  const run::Rebuild n = run::RebuildTasks(q, engine, {naming.folder, true}, ClashRule::Number);
  EXPECT_FALSE(n.clash);
  // The second duplicate gets "_1" before its extension: "a.mp3" becomes "a_1.mp3".
  EXPECT_EQ(q.Cell(1, colOutputFile), "a_1.mp3");
  // Both tasks come from this call, because the refused call before it added none.
  EXPECT_EQ(engine.TaskCount(), 2);
}
