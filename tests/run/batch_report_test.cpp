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
