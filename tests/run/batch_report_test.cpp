#include "run/batch_report.h"

#include <gtest/gtest.h>

namespace {

TProgressInfo At(int task, int64_t done, int64_t total) {
  TProgressInfo i;
  i.TaskIndex = task;
  i.CurrentDuration = done;
  i.TotalDuration = total;
  return i;
}

TTerminateInfo End(int task, bool finished, bool exception) {
  TTerminateInfo t;
  t.TaskIndex = task;
  t.Finished = finished;
  t.Exception = exception;
  return t;
}

}  // namespace

TEST(BatchReport, TheOverallProgressIsTheMeanOfTheTasksAndAnEndedTaskCountsWhole) {
  run::BatchReport b;
  b.Begin(4, 0);
  EXPECT_DOUBLE_EQ(b.Fraction(), 0.0);
  EXPECT_TRUE(b.Progress(At(0, 50, 100)));
  EXPECT_DOUBLE_EQ(b.Fraction(), 0.125);
  b.Progress(At(1, 10, 0));   // unknown length: no progress until it ends
  b.Progress(At(9, 10, 10));  // not a task of this batch
  EXPECT_DOUBLE_EQ(b.Fraction(), 0.125);
  b.TaskEnded(End(1, false, true));  // a failed task is done with, too
  EXPECT_DOUBLE_EQ(b.Fraction(), 0.375);
  b.Progress(At(0, 40, 100));  // a late, smaller report does not go back
  EXPECT_DOUBLE_EQ(b.Fraction(), 0.375);
  b.Progress(At(2, 300, 100));  // beyond the length: whole, not more
  EXPECT_DOUBLE_EQ(b.Fraction(), 0.625);
}

TEST(BatchReport, ProgressIsPassedOnOnlyWhenItMovedByAHundredth) {
  run::BatchReport b;
  b.Begin(1, 0);
  EXPECT_TRUE(b.Progress(At(0, 100, 10000)));
  EXPECT_FALSE(b.Progress(At(0, 150, 10000)));
  EXPECT_TRUE(b.Progress(At(0, 200, 10000)));
  b.Begin(1, 0);  // a new batch starts from nothing
  EXPECT_DOUBLE_EQ(b.Fraction(), 0.0);
  EXPECT_TRUE(b.Progress(At(0, 100, 10000)));
}

TEST(BatchReport, TheNoticeCountsConvertedFailedAndUnfinishedFiles) {
  const struct {
    int tasks, refused;
    std::vector<TTerminateInfo> ends;
    const char* summary;
    const char* body;
  } cases[] = {
      {2, 0, {End(0, true, false), End(1, true, false)}, "转换完成", "已转换 2 个文件，失败 0 个。"},
      {3, 1, {End(0, true, false), End(1, false, true), End(2, true, false)}, "转换结束",
       "已转换 2 个文件，失败 2 个。"},
      {3, 0, {End(0, true, false), End(1, false, false), End(2, false, false)}, "转换完成",
       "已转换 1 个文件，失败 0 个，未完成 2 个。"},
  };
  for (const auto& c : cases) {
    run::BatchReport b;
    b.Begin(c.tasks, c.refused);
    for (const TTerminateInfo& e : c.ends) b.TaskEnded(e);
    bool opened = false;
    const run::Notice n = b.EndNotice([&] { opened = true; });
    EXPECT_EQ(n.summary, c.summary);
    EXPECT_EQ(n.body, c.body);
    EXPECT_EQ(n.actionCaption, "打开文件夹");
    ASSERT_TRUE(n.onAction);
    n.onAction();
    EXPECT_TRUE(opened);
  }
}

TEST(BatchReport, LongerInputsWeighMoreInTheOverallProgress) {
  run::BatchReport b;
  b.Begin(3, 0);
  b.SetWeights({30.0, 10.0, 0.0});  // the third's length is unknown: it weighs as the mean, 20
  b.Progress(At(1, 100, 100));
  EXPECT_DOUBLE_EQ(b.Fraction(), 10.0 / 60.0);
  b.TaskEnded(End(0, true, false));
  EXPECT_DOUBLE_EQ(b.Fraction(), 40.0 / 60.0);
  EXPECT_EQ(b.Ended(), 1);
  EXPECT_EQ(b.Tasks(), 3);
}

TEST(BatchReport, TheClockLeavesPausesOutAndTellsNoRemainingTimeBeforeAPace) {
  run::BatchReport b;
  b.Begin(1, 0);
  b.StartClock(1000);
  EXPECT_EQ(b.ElapsedMs(4000), 3000);
  b.PauseClock(4000);
  EXPECT_EQ(b.ElapsedMs(60000), 3000) << "paused";
  b.ResumeClock(60000);
  EXPECT_EQ(b.ElapsedMs(61000), 4000);
  EXPECT_FALSE(b.RemainingMs(61000)) << "nothing done yet";
  b.Progress(At(0, 25, 100));
  EXPECT_EQ(b.RemainingMs(61000), 12000) << "a quarter in 4 s leaves 12 s";
  // With notes over a second or more, the recent pace counts: from 25 % to
  // 75 % in the last 5 s leaves 2.5 s for the rest (the pace so far: 3 s).
  b.NoteTime(61000);
  b.Progress(At(0, 75, 100));
  EXPECT_EQ(b.RemainingMs(66000), 2500);
  b.TaskEnded(End(0, true, false));
  EXPECT_EQ(b.RemainingMs(66000), 0);
}

// Six equal files, two at a time, each 20 s of work: after the first tenth
// the remaining time is within a quarter of the truth at every report.
TEST(BatchReport, TheRemainingTimeOfEqualFilesIsWithinAQuarterAfterTheFirstTenth) {
  run::BatchReport b;
  const int files = 6, slots = 2;
  const int64_t each = 20000, total = each * files / slots;
  b.Begin(files, 0);
  b.SetWeights(std::vector<double>(files, 5.0));
  b.StartClock(0);
  for (int64_t t = 500; t < total; t += 500) {
    for (int f = 0; f < files; ++f) {
      const int64_t begins = (f / slots) * each;
      if (t < begins) continue;
      if (t >= begins + each) {
        if (t - 500 < begins + each) b.TaskEnded(End(f, true, false));
        continue;
      }
      // A file's first tenth of its time goes at half the pace (opening,
      // the first key frames), the rest evenly.
      const double into = static_cast<double>(t - begins) / each;
      const double done = into < 0.1 ? into / 2 : 0.05 + (into - 0.1) * 0.95 / 0.9;
      b.Progress(At(f, static_cast<int64_t>(1000 * done), 1000));
    }
    if (t % 1000 == 0) b.NoteTime(t);  // the window's status line, each second
    if (b.Fraction() < 0.10) continue;
    const auto remaining = b.RemainingMs(t);
    ASSERT_TRUE(remaining) << t;
    EXPECT_NEAR(static_cast<double>(*remaining), static_cast<double>(total - t), 0.25 * (total - t) + 500) << t;
  }
}

// Two seconds pass before the first report (the files open, the encoders
// start), then the work goes evenly for 20 s: the time before the first
// report does not count as pace, so the remaining time is right from the
// first tenth on (at the pace since the start it would be twice too long).
TEST(BatchReport, TheTimeBeforeTheFirstReportIsNoPace) {
  run::BatchReport b;
  b.Begin(1, 0);
  b.StartClock(0);
  const int64_t opening = 2000, work = 20000;
  for (int64_t t = 500; t < opening + work; t += 500) {
    if (t > opening) b.Progress(At(0, (t - opening) * 1000 / work, 1000));
    if (t % 1000 == 0) b.NoteTime(t);
    if (b.Fraction() < 0.10) continue;
    const auto remaining = b.RemainingMs(t);
    ASSERT_TRUE(remaining) << t;
    EXPECT_NEAR(static_cast<double>(*remaining), static_cast<double>(opening + work - t),
                0.05 * (opening + work - t) + 500)
        << t;
  }
}
