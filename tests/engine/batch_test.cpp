// Batches on the real engine: how many run at once, pause, resume, stop,
// refusals while working, and the order and number of the reports.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <set>

#include "engine/logger.h"
#include "tests/engine/engine_harness.h"
#include "tests/engine/test_media.h"

namespace fs = std::filesystem;

namespace {

using harness::Report;

// Tasks long enough to be caught running.
std::string LongInput() { return testmedia::Long(6); }

// The most tasks seen running at once: from a task's first progress report
// to its end report.
int MostRunning(const std::vector<Report>& reports) {
  std::set<int> running;
  size_t most = 0;
  for (const Report& r : reports) {
    if (r.kind == Report::Progress) running.insert(r.progress.TaskIndex);
    if (r.kind == Report::End) running.erase(r.end.TaskIndex);
    most = std::max(most, running.size());
  }
  return static_cast<int>(most);
}

class Batch : public ::testing::Test {
 protected:
  void SetUp() override { dir = testmedia::FreshDir("batch"); }
  int AddLong(const std::string& name, int format = 100) {
    const int t = e.Add(LongInput(), dir + "/" + name + harness::OutputExt(format), harness::CatalogueRecord(format));
    EXPECT_GE(t, 0) << e.error;
    return t;
  }
  // Pauses the batch from inside its first progress report; returns once the
  // report's handler has run.
  void PauseAtFirstReport() {
    paused = false;
    e.engine.OnProgress = [this](const TProgressInfo& p) {
      e.reports.push_back({Report::Progress, p, {}});
      if (!paused) {
        e.engine.Pause();
        paused = true;
        reportsAtPause = e.reports.size();
      }
    };
    ASSERT_TRUE(e.dispatcher.WaitFor([&] { return paused; }, 600000));
  }
  int ProgressSincePause() const {
    int n = 0;
    for (size_t i = reportsAtPause; i < e.reports.size(); ++i) n += e.reports[i].kind == Report::Progress;
    return n;
  }

  std::string dir;
  harness::Engine e;
  bool paused = false;
  size_t reportsAtPause = 0;
};

TEST_F(Batch, EveryTaskIsReportedOnceAndTheBatchEndLast) {
  const int a = e.Add(testmedia::Clip(), dir + "/a.mp3", harness::CatalogueRecord(100));
  const int b = e.Add(testmedia::Tone(), dir + "/b.wav", harness::CatalogueRecord(102));
  const int c = e.Add(testmedia::Clip(), dir + "/c.avi", harness::CatalogueRecord(0));
  ASSERT_EQ(std::vector<int>({a, b, c}), std::vector<int>({0, 1, 2}));
  bool workingAtEnd = true;
  int tasksAfterClear = -1;
  e.engine.OnTerminate = [&](const TTerminateInfo& t) {
    e.reports.push_back({Report::End, {}, t});
    if (t.TaskIndex >= 0) return;
    ++e.batchEnds;
    // The host's end-of-batch handler clears the tasks at once.
    workingAtEnd = e.engine.Working();
    e.engine.ClearTasks();
    tasksAfterClear = e.engine.TaskCount();
  };
  ASSERT_TRUE(e.Run(2));
  e.dispatcher.RunPending();
  EXPECT_FALSE(workingAtEnd);
  EXPECT_EQ(tasksAfterClear, 0);
  EXPECT_EQ(e.batchEnds, 1);
  ASSERT_FALSE(e.reports.empty());
  const Report& last = e.reports.back();
  ASSERT_EQ(last.kind, Report::End);
  EXPECT_EQ(last.end.TaskIndex, -1);
  EXPECT_TRUE(last.end.Finished);
  EXPECT_FALSE(last.end.Exception);
  EXPECT_EQ(last.end.ExceptionMsg, "");

  std::map<int, int> ends;
  for (size_t i = 0; i < e.reports.size(); ++i) {
    const Report& r = e.reports[i];
    if (r.kind == Report::End) {
      ++ends[r.end.TaskIndex];
      continue;
    }
    EXPECT_EQ(ends[r.progress.TaskIndex], 0) << "progress of task " << r.progress.TaskIndex << " after its end";
  }
  for (int t : {0, 1, 2}) {
    EXPECT_EQ(ends[t], 1) << t;
    EXPECT_TRUE(e.EndOf(t).Finished) << e.EndOf(t).ExceptionMsg;
    EXPECT_FALSE(e.EndOf(t).Exception);
  }
  // Each task's last progress report, just before its end, tells it whole.
  for (int t : {0, 1, 2}) {
    const TProgressInfo* lastProgress = nullptr;
    int64_t previous = -1;
    for (const Report& r : e.reports) {
      if (r.kind != Report::Progress || r.progress.TaskIndex != t) continue;
      EXPECT_GE(r.progress.CurrentDuration, previous) << "time ran back";
      previous = r.progress.CurrentDuration;
      lastProgress = &r.progress;
    }
    ASSERT_NE(lastProgress, nullptr) << t;
    EXPECT_NEAR(double(lastProgress->CurrentDuration), double(lastProgress->TotalDuration), 100000.0) << t;
    EXPECT_EQ(lastProgress->CurrentSize, static_cast<int64_t>(fs::file_size(dir + (t == 0 ? "/a.mp3" : t == 1 ? "/b.wav" : "/c.avi"))));
  }
}

TEST_F(Batch, NeverMoreThanCountAtOnce) {
  for (int count : {1, 3}) {
    harness::Engine run;
    run.engine.SetProgressInterval(1);
    for (int i = 0; i < 5; ++i)
      ASSERT_GE(run.Add(LongInput(), dir + "/n" + std::to_string(count) + "-" + std::to_string(i) + ".mp3",
                        harness::CatalogueRecord(100)),
                0);
    ASSERT_TRUE(run.Run(count));
    EXPECT_LE(MostRunning(run.reports), count);
    EXPECT_GE(MostRunning(run.reports), 1);
    EXPECT_EQ(run.Ends().size(), 5u);
    for (const TTerminateInfo& t : run.Ends()) EXPECT_TRUE(t.Finished) << t.TaskIndex << t.ExceptionMsg;
    if (count == 1) {
      // One at a time, in index order.
      std::vector<int> order;
      for (const TTerminateInfo& t : run.Ends()) order.push_back(t.TaskIndex);
      EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    }
  }
}

TEST_F(Batch, PauseHoldsTheWorkAndResumeFinishesIt) {
  e.engine.SetProgressInterval(1);
  const int t = AddLong("paused", 1000);
  e.engine.Start(1);
  PauseAtFirstReport();
  EXPECT_TRUE(e.engine.Paused());
  EXPECT_TRUE(e.engine.Working());
  // A worker may finish the packet it was on; then nothing moves.
  e.dispatcher.WaitFor([] { return false; }, 300);
  EXPECT_LE(ProgressSincePause(), 1);
  EXPECT_TRUE(e.Ends().empty());
  e.engine.Resume();
  EXPECT_FALSE(e.engine.Paused());
  ASSERT_TRUE(e.WaitForBatchEnd());
  EXPECT_TRUE(e.EndOf(t).Finished) << e.EndOf(t).ExceptionMsg;
  EXPECT_TRUE(testmedia::DecodeAll(dir + "/paused.mp4").opened);
}

// More tasks than run at once, paused at many moments: whatever a task was
// doing (reading, draining its encoder, writing its trailer, about to end),
// while paused no task writes, none reports progress or its end, none starts;
// resume goes on with all of them. x264 holds its pictures back until the
// end of the input, so much of the writing happens while the encoder drains.
TEST_F(Batch, WhilePausedNoTaskWritesEndsOrStarts) {
  constexpr int kTasks = 4;
  for (int i = 0; i < kTasks; ++i)
    ASSERT_GE(e.Add(testmedia::Clip(), dir + "/p" + std::to_string(i) + ".mp4", harness::CatalogueRecord(300)), 0)
        << e.error;
  e.engine.SetProgressInterval(1);
  auto files = [&] {
    std::map<std::string, uintmax_t> sizes;
    for (const std::string& name : harness::FilesIn(dir)) {
      std::error_code ec;
      sizes[name] = fs::file_size(dir + "/" + name, ec);
    }
    return sizes;
  };
  auto serve = [&](int ms) { e.dispatcher.WaitFor([] { return false; }, ms); };
  e.engine.Start(2);
  int pauses = 0;
  for (int round = 0; e.batchEnds == 0 && pauses < 12; ++round) {
    serve(round % 6 * 15);
    if (e.batchEnds) break;
    e.engine.Pause();
    ++pauses;
    serve(60);  // a write under way when the pause came may finish
    const size_t reports = e.reports.size();
    const auto before = files();
    serve(200);
    EXPECT_EQ(e.reports.size(), reports) << "a task reported while paused";
    EXPECT_EQ(files(), before) << "a file changed while paused";
    EXPECT_EQ(e.batchEnds, 0);
    e.engine.Resume();
  }
  EXPECT_GE(pauses, 3);
  ASSERT_TRUE(e.batchEnds || e.WaitForBatchEnd());
  ASSERT_EQ(e.Ends().size(), size_t(kTasks));
  for (const TTerminateInfo& t : e.Ends()) EXPECT_TRUE(t.Finished) << t.TaskIndex << t.ExceptionMsg;
  EXPECT_EQ(harness::FilesIn(dir).size(), size_t(kTasks));
}

TEST_F(Batch, StopOfAPausedBatchEndsItWithoutFiles) {
  e.engine.SetProgressInterval(1);
  const int t = AddLong("stopped", 1000);
  e.engine.Start(1);
  PauseAtFirstReport();
  e.engine.Stop(true);  // resumes the suspended worker first, then waits for it
  EXPECT_FALSE(e.engine.Working());
  e.dispatcher.RunPending();
  EXPECT_EQ(e.batchEnds, 1);
  const TTerminateInfo end = e.EndOf(t);
  EXPECT_FALSE(end.Finished);
  EXPECT_FALSE(end.Exception);
  EXPECT_TRUE(harness::FilesIn(dir).empty()) << "left: " << harness::FilesIn(dir).front();
  EXPECT_EQ(e.reports.back().end.TaskIndex, -1);
  e.engine.ClearTasks();  // allowed at once after a waiting stop
}

TEST_F(Batch, StopEndsWaitingTasksWithoutRunningThem) {
  e.engine.SetProgressInterval(1);
  for (int i = 0; i < 4; ++i) AddLong("w" + std::to_string(i));
  bool started = false;
  std::set<int> reported;
  e.engine.OnProgress = [&](const TProgressInfo& p) {
    e.reports.push_back({Report::Progress, p, {}});
    reported.insert(p.TaskIndex);
    started = true;
  };
  e.engine.Start(1);
  ASSERT_TRUE(e.dispatcher.WaitFor([&] { return started; }, 600000));
  e.engine.Stop(true);
  e.dispatcher.RunPending();
  EXPECT_EQ(reported, std::set<int>{0});
  ASSERT_EQ(e.Ends().size(), 4u);
  for (const TTerminateInfo& t : e.Ends()) {
    EXPECT_FALSE(t.Finished) << t.TaskIndex;
    EXPECT_FALSE(t.Exception) << t.TaskIndex;
  }
  EXPECT_EQ(e.batchEnds, 1);
  EXPECT_EQ(e.reports.back().end.TaskIndex, -1);
  EXPECT_TRUE(harness::FilesIn(dir).empty());
}

TEST_F(Batch, ChangesToTheTaskListAreRefusedWhileWorking) {
  e.engine.SetProgressInterval(1);
  AddLong("busy");
  e.engine.Start(1);
  PauseAtFirstReport();
  auto refusal = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const EEngineError& err) {
      return err.what();
    }
    return "(no refusal)";
  };
  TInputOptions in;
  TOutputOptions out;
  EXPECT_EQ(refusal([&] { e.engine.AddTask(testmedia::Tone(), in); }), "Cannot AddTask while working.");
  EXPECT_EQ(refusal([&] { e.engine.SetOutputFile(0, dir + "/x.mp3", out); }), "Cannot SetOutputFile while working.");
  EXPECT_EQ(refusal([&] { e.engine.RemoveTask(0); }), "Cannot RemoveTask while working.");
  EXPECT_EQ(refusal([&] { e.engine.ClearTasks(); }), "Cannot ClearTasks while working.");
  EXPECT_EQ(refusal([&] { e.engine.Start(1); }), "Cannot Start while working.");
  EXPECT_EQ(e.engine.TaskCount(), 1);
  e.engine.Stop(true);
  EXPECT_EQ(refusal([&] { e.engine.ClearTasks(); }), "(no refusal)");
}

TEST_F(Batch, ATaskWithoutOutputFailsAndTheOthersGoOn) {
  ASSERT_EQ(e.Add(testmedia::Tone(), dir + "/first.mp3", harness::CatalogueRecord(100)), 0);
  TInputOptions in;
  ASSERT_EQ(e.engine.AddTask(testmedia::Tone(), in), 1);  // its output is never set
  ASSERT_EQ(e.Add(testmedia::Tone(), dir + "/third.mp3", harness::CatalogueRecord(100)), 2);
  ASSERT_TRUE(e.Run(1));
  EXPECT_TRUE(e.EndOf(0).Finished);
  EXPECT_FALSE(e.EndOf(1).Finished);
  EXPECT_TRUE(e.EndOf(1).Exception);
  EXPECT_EQ(e.EndOf(1).ExceptionMsg, "At least one output file must be specified");
  EXPECT_TRUE(e.EndOf(2).Finished);
  EXPECT_EQ(e.batchEnds, 1);
}

TEST_F(Batch, ABatchWithoutTasksEndsAtOnce) {
  ASSERT_TRUE(e.Run(3));
  EXPECT_FALSE(e.engine.Working());
  ASSERT_EQ(e.reports.size(), 1u);
  EXPECT_EQ(e.reports[0].end.TaskIndex, -1);
}

TEST_F(Batch, WithoutTheMainThreadHandOverReportsArePostedAndWorkersGoOn) {
  e.engine.SetTriggerEventInMainThread(false);
  e.engine.SetProgressInterval(1);
  ASSERT_GE(e.Add(testmedia::Clip(), dir + "/posted.mp3", harness::CatalogueRecord(100)), 0);
  e.engine.Start(1);
  // The main thread serves nothing: the worker must not wait for it.
  for (int i = 0; i < 60000 && e.engine.Working(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(e.engine.Working());
  e.dispatcher.RunPending();
  EXPECT_EQ(e.batchEnds, 1);
  EXPECT_GT(std::count_if(e.reports.begin(), e.reports.end(), [](const Report& r) { return r.kind == Report::Progress; }), 1);
  EXPECT_TRUE(e.EndOf(0).Finished);
  EXPECT_EQ(e.reports.back().end.TaskIndex, -1);
}

TEST_F(Batch, AStopAskedFromAProgressHandlerDoesNotWaitForItself) {
  e.engine.SetProgressInterval(1);
  AddLong("self");
  bool stopped = false;
  e.engine.OnProgress = [&](const TProgressInfo&) {
    if (stopped) return;
    stopped = true;
    e.engine.Stop(true);  // the reporting worker waits for this handler
  };
  ASSERT_TRUE(e.Run(1));
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(e.EndOf(0).Finished);
}

// A posted report has no worker waiting for it: a stop from its handler
// waits as any other, so the tasks may be cleared right after it.
TEST_F(Batch, AStopAskedFromAPostedProgressHandlerWaitsForTheEnd) {
  e.engine.SetTriggerEventInMainThread(false);
  e.engine.SetProgressInterval(1);
  AddLong("posted-stop");
  bool stopped = false, workingAfter = true;
  e.engine.OnProgress = [&](const TProgressInfo&) {
    if (stopped) return;
    stopped = true;
    e.engine.Stop(true);
    workingAfter = e.engine.Working();
    EXPECT_NO_THROW(e.engine.ClearTasks());
  };
  ASSERT_TRUE(e.Run(1));
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(workingAfter);
  EXPECT_EQ(e.engine.TaskCount(), 0);
}

TEST_F(Batch, DestroyingTheEngineStopsWithoutReportingAndLeavesNoFiles) {
  TQueueDispatcher dispatcher;
  auto engine = std::make_unique<TFFmpegVCL>(dispatcher);
  engine->SetProgressInterval(1);
  TInputOptions in;
  TOutputOptions out = harness::CatalogueRecord(1000);
  ASSERT_EQ(engine->AddTask(LongInput(), in), 0);
  ASSERT_TRUE(engine->SetOutputFile(0, dir + "/gone.mp4", out));
  int reports = 0;
  engine->OnProgress = [&](const TProgressInfo&) { ++reports; };
  engine->OnTerminate = [&](const TTerminateInfo&) { ++reports; };
  engine->Start(1);
  ASSERT_TRUE(dispatcher.WaitFor([&] { return reports > 0; }, 600000));
  const int before = reports;
  engine.reset();
  dispatcher.RunPending();  // reports still queued reach no handler
  EXPECT_EQ(reports, before);
  EXPECT_TRUE(harness::FilesIn(dir).empty());
}

TEST_F(Batch, WorkerThreadsRunAtTheChosenPriority) {
  struct Case {
    TThreadPriority priority;
    int policy, nice;
  } cases[] = {{TThreadPriority::tpIdle, SCHED_IDLE, -1},
               {TThreadPriority::tpLowest, SCHED_OTHER, 19},
               {TThreadPriority::tpLower, SCHED_OTHER, 10},
               {TThreadPriority::tpNormal, SCHED_OTHER, 0}};
  const int processNice = getpriority(PRIO_PROCESS, 0);  // a worker never runs above it
  for (const Case& c : cases) {
    harness::Engine run;
    TFFLogger logger(run.dispatcher);
    uint32_t worker = 0;
    logger.OnLog = [&](uint32_t tid, TLogLevel, const std::string& text) {
      if (text.find("Task 0: converting") != std::string::npos) worker = tid;
    };
    run.engine.SetThreadPriority(c.priority);
    EXPECT_EQ(run.engine.ThreadPriority(), c.priority);
    ASSERT_GE(run.Add(testmedia::Clip(), dir + "/prio" + std::to_string(int(c.priority)) + ".mp3",
                      harness::CatalogueRecord(100)),
              0);
    int policy = -2, nice = -100;
    run.engine.OnProgress = [&](const TProgressInfo&) {
      if (policy != -2 || !worker) return;
      // The worker waits in this report: it is alive to be looked at.
      policy = sched_getscheduler(static_cast<pid_t>(worker));
      nice = getpriority(PRIO_PROCESS, worker);
    };
    ASSERT_TRUE(run.Run(1));
    EXPECT_EQ(policy, c.policy) << int(c.priority);
    if (c.nice >= 0) {
      EXPECT_EQ(nice, std::max(c.nice, processNice)) << int(c.priority);
    }
  }
}

}  // namespace

TEST_F(Batch, AWaitingTaskTakesANewOutputPathAndOneThatBeganKeepsItsOwn) {
  AddLong("first");
  const int second = e.Add(testmedia::Tone(), dir + "/second.wav", harness::CatalogueRecord(102));
  const int third = e.Add(testmedia::Tone(), dir + "/third.wav", harness::CatalogueRecord(102));
  // Before the batch: the path simply changes; the input itself is refused.
  EXPECT_TRUE(e.engine.RenameOutput(third, dir + "/third-renamed.wav"));
  EXPECT_FALSE(e.engine.RenameOutput(third, testmedia::Tone()));
  EXPECT_NE(e.engine.LastErrMsg().find("input file itself"), std::string::npos) << e.engine.LastErrMsg();
  e.engine.Start(1);
  PauseAtFirstReport();  // the first task has begun; the others wait
  EXPECT_FALSE(e.engine.RenameOutput(0, dir + "/first-renamed.mp3"));
  EXPECT_NE(e.engine.LastErrMsg().find("has already started"), std::string::npos) << e.engine.LastErrMsg();
  EXPECT_TRUE(e.engine.RenameOutput(second, dir + "/second-renamed.wav"));
  EXPECT_FALSE(e.engine.RenameOutput(7, dir + "/none.wav"));
  e.engine.Resume();
  ASSERT_TRUE(e.WaitForBatchEnd());
  for (int t : {0, second, third}) EXPECT_TRUE(e.EndOf(t).Finished) << t;
  EXPECT_EQ(harness::FilesIn(dir),
            (std::vector<std::string>{"first.mp3", "second-renamed.wav", "third-renamed.wav"}));
  // Once over, a task that ran is no more to be renamed; one of a new list is.
  EXPECT_FALSE(e.engine.RenameOutput(second, dir + "/late.wav"));
  e.engine.ClearTasks();
  EXPECT_FALSE(e.engine.RenameOutput(0, dir + "/late.wav"));
}
