// The batch's scheduling, pause and stop, and the progress meter, without
// FFmpeg: the tasks here are stand-ins the test lets run or holds.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/cancel.h"
#include "engine/progress.h"
#include "engine/scheduler.h"

namespace {

using namespace std::chrono_literals;

// Stand-in tasks: each runs until the test releases it or the batch stops.
class Gate {
 public:
  // Records the start and the peak number running under the lock, then blocks until this index is
  // released or the control reports a stop. The stop is only rechecked when this gate's condition
  // variable is notified. The outcome is Stopped whenever the control reports a stop on return,
  // even if the index had also been released.
  TConversionResult Run(int index, TRunControl& control) {
    std::unique_lock lock(mutex_);
    started_.push_back(index);
    running_.insert(index);
    maxRunning_ = std::max(maxRunning_, static_cast<int>(running_.size()));
    // Lets AwaitStarted recheck its counts now that this task has joined the running set.
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_.count(index) || control.Stopped(); });
    running_.erase(index);
    return {control.Stopped() ? TOutcome::Stopped : TOutcome::Finished, ""};
  }
  // A release may come before the task starts; Run then returns at once, because the wait checks
  // its predicate before blocking.
  void Release(int index) {
    std::lock_guard lock(mutex_);
    released_.insert(index);
    changed_.notify_all();
  }
  // Only Gate's own methods notify its private condition variable, so after the batch stops, this
  // call is what makes held tasks recheck control.Stopped().
  void Wake() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
  // Waits until `n` tasks have started and `r` run at once.
  void AwaitStarted(size_t n, size_t r) {
    std::unique_lock lock(mutex_);
    // The running count must equal r, not merely reach it. For example, (3, 2) after releasing
    // task 1 waits until task 1 has left and task 2 has entered.
    changed_.wait(lock, [&] { return started_.size() >= n && running_.size() == r; });
  }
  std::vector<int> Started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  int MaxRunning() {
    std::lock_guard lock(mutex_);
    return maxRunning_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  // Indices in the order tasks reached the gate, kept for the whole test.
  std::vector<int> started_;
  // released_ only grows, so a release given before or after a task starts counts the same.
  std::set<int> running_, released_;
  int maxRunning_ = 0;
};

// Collects the batch's hook calls. tasksAtFinish snapshots how many ended calls came before the
// finished call.
struct Ended {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<int, TOutcome>> tasks;
  int finished = 0;
  size_t tasksAtFinish = 0;
  void AwaitFinished() {
    std::unique_lock lock(mutex);
    // Only the finished hook notifies, so this wakes on the batch's end and not on each task's
    // end.
    changed.wait(lock, [&] { return finished > 0; });
  }
};

// Both lambdas capture gate and ended by reference, so both must outlive the batch and its
// threads. A normal priority leaves the workers' scheduling alone.
TBatch::Hooks HooksFor(Gate& gate, Ended& ended) {
  TBatch::Hooks h;
  h.priority = [] { return TThreadPriority::tpNormal; };
  h.run = [&gate](int i, TRunControl& c) { return gate.Run(i, c); };
  h.ended = [&ended](int i, const TConversionResult& r) {
    std::lock_guard lock(ended.mutex);
    ended.tasks.emplace_back(i, r.outcome);
  };
  h.finished = [&ended] {
    std::lock_guard lock(ended.mutex);
    ++ended.finished;
    ended.tasksAtFinish = ended.tasks.size();
    ended.changed.notify_all();
  };
  return h;
}

// Tasks launched together reach the gate in whatever order their threads
// run; the order the scheduler launched them in shows in the groups.
std::vector<int> SortedWithin(std::vector<int> started, size_t first, size_t last) {
  // Clamping last keeps the range valid when fewer tasks have started. For example, {1, 0, 2} with
  // first 0 and last 2 becomes {0, 1, 2}.
  std::sort(started.begin() + first, started.begin() + std::min(last, started.size()));
  return started;
}

TEST(Batch, RunsInIndexOrderAtMostCountAtOnce) {
  Gate gate;
  Ended ended;
  TBatch batch(5, 2, HooksFor(gate, ended));
  batch.Start();
  gate.AwaitStarted(2, 2);
  EXPECT_EQ(SortedWithin(gate.Started(), 0, 2), (std::vector<int>{0, 1}));
  gate.Release(1);  // the next waiting one starts as one ends
  gate.AwaitStarted(3, 2);
  EXPECT_EQ(SortedWithin(gate.Started(), 0, 2), (std::vector<int>{0, 1, 2}));
  gate.Release(0);
  gate.AwaitStarted(4, 2);
  // Task 4 starts only once one of 2 or 3 has ended. Its release may land before it reaches the
  // gate, and then it passes straight through.
  for (int i : {2, 3, 4}) gate.Release(i);
  ended.AwaitFinished();
  batch.Join();
  // Only the first pair needs sorting; every later start follows a single end, so its place is
  // fixed.
  EXPECT_EQ(SortedWithin(gate.Started(), 0, 2), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(gate.MaxRunning(), 2);
  EXPECT_EQ(ended.finished, 1);
  EXPECT_EQ(ended.tasksAtFinish, 5u);  // every task's end before the batch's
  for (const auto& [i, outcome] : ended.tasks) EXPECT_EQ(outcome, TOutcome::Finished) << i;
}

TEST(Batch, OneAtATimeWithCountOne) {
  Gate gate;
  Ended ended;
  TBatch batch(3, 1, HooksFor(gate, ended));
  batch.Start();
  for (int i = 0; i < 3; ++i) {
    gate.AwaitStarted(i + 1, 1);
    gate.Release(i);
  }
  ended.AwaitFinished();
  EXPECT_EQ(gate.MaxRunning(), 1);
}

// Five tasks with two slots: tasks 0 and 1 are held at the gate when the stop comes, and 2 to 4
// are still waiting.
TEST(Batch, StopBreaksRunningTasksOffAndEndsWaitingOnesUnrun) {
  Gate gate;
  Ended ended;
  TBatch batch(5, 2, HooksFor(gate, ended));
  batch.Start();
  gate.AwaitStarted(2, 2);
  batch.Stop();
  gate.Wake();
  ended.AwaitFinished();
  batch.Join();
  EXPECT_EQ(SortedWithin(gate.Started(), 0, 2), (std::vector<int>{0, 1}));
  ASSERT_EQ(ended.tasks.size(), 5u);
  EXPECT_EQ(ended.tasksAtFinish, 5u);
  std::set<int> seen;
  for (const auto& [i, outcome] : ended.tasks) {
    EXPECT_EQ(outcome, TOutcome::Stopped) << i;
    seen.insert(i);
  }
  // Each of the five indices ended exactly once: running ones broken off and waiting ones never
  // run.
  EXPECT_EQ(seen.size(), 5u);
}

TEST(Batch, AnEmptyBatchEndsAtOnce) {
  Gate gate;
  Ended ended;
  // With zero tasks the finished hook still fires, and no ended hook does.
  TBatch batch(0, 3, HooksFor(gate, ended));
  batch.Start();
  ended.AwaitFinished();
  EXPECT_TRUE(ended.tasks.empty());
}

TEST(RunControl, PauseHoldsWorkersUntilResumeOrStop) {
  TRunControl control;
  control.Pause();
  EXPECT_TRUE(control.Paused());
  std::atomic<int> state{0};
  // Filled in by WaitWhilePaused with how long the worker was held.
  std::chrono::steady_clock::duration paused{};
  std::thread worker([&] {
    state = control.WaitWhilePaused(&paused) ? 1 : 2;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(state.load(), 0);  // still held
  control.Resume();
  worker.join();
  EXPECT_EQ(state.load(), 1);
  // The worker was held for at least the 20 ms sleep, so the measured pause is above zero.
  EXPECT_GT(paused.count(), 0);

  control.Pause();
  std::thread stopped([&] { state = control.WaitWhilePaused() ? 1 : 2; });
  control.Stop();  // a stop resumes the suspended worker first
  stopped.join();
  EXPECT_EQ(state.load(), 2);
  EXPECT_FALSE(control.Paused());
  control.Pause();  // no pause after a stop
  EXPECT_FALSE(control.Paused());
  // After a stop the interrupt callback asks for the current operation to be abandoned.
  AVIOInterruptCB cb = control.InterruptCallback();
  EXPECT_EQ(cb.callback(cb.opaque), 1);
}

TEST(RunControl, TheInterruptCallbackIsQuietUntilTheStop) {
  TRunControl control;
  AVIOInterruptCB cb = control.InterruptCallback();
  EXPECT_EQ(cb.callback(cb.opaque), 0);
  control.Pause();
  // A pause alone does not trip the interrupt callback; only the stop does.
  EXPECT_EQ(cb.callback(cb.opaque), 0);
  control.Stop();
  EXPECT_EQ(cb.callback(cb.opaque), 1);
}

// Each case runs on a fresh thread and reads back that thread's own policy and nice through its
// kernel thread id, so the test process keeps its scheduling. A nice of -1 means the nice is not
// checked.
TEST(ThreadPriority, EachChoiceSetsTheWorkersScheduling) {
  struct Case {
    TThreadPriority priority;
    int policy;
    int nice;
  } cases[] = {{TThreadPriority::tpIdle, SCHED_IDLE, -1},
               {TThreadPriority::tpLowest, SCHED_OTHER, 19},
               {TThreadPriority::tpLower, SCHED_OTHER, 10},
               {TThreadPriority::tpNormal, SCHED_OTHER, 0}};
  for (const Case& c : cases) {
    bool applied = false;
    int policy = -1, nice = -100;
    std::thread t([&] {
      applied = ApplyThreadPriority(c.priority);
      const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
      policy = sched_getscheduler(tid);
      nice = getpriority(PRIO_PROCESS, tid);
    });
    t.join();
    EXPECT_TRUE(applied) << static_cast<int>(c.priority);
    EXPECT_EQ(policy, c.policy) << static_cast<int>(c.priority);
    if (c.nice >= 0) {
      // If the test already runs at a higher nice, that one is expected. For example, under nice
      // 15, tpLower expects 15, not 10.
      EXPECT_EQ(nice, std::max(c.nice, getpriority(PRIO_PROCESS, 0)));
    }
  }
}

TEST(ProgressMeter, ReportsAreDueByIntervalAndSpeedLeavesPausesOut) {
  using Clock = TProgressMeter::Clock;
  const Clock::time_point t0{};
  TProgressMeter meter(4, 2'000'000, t0);
  // With a 500 ms interval, the first report is due exactly 500 ms after t0, not a millisecond
  // sooner.
  EXPECT_FALSE(meter.Due(t0 + 499ms, 500));
  EXPECT_TRUE(meter.Due(t0 + 500ms, 500));
  for (int i = 0; i < 50; ++i) meter.VideoFrame();
  meter.OutputTime(1'000'000);
  meter.OutputTime(400'000);  // time never runs back
  meter.Paused(500ms);
  // Of the first 1000 ms, 500 ms were paused, so the rates below use 500 ms of work.
  TProgressInfo p = meter.Report(t0 + 1000ms, 125'000);
  EXPECT_EQ(p.TaskIndex, 4);
  EXPECT_EQ(p.TotalDuration, 2'000'000);
  EXPECT_EQ(p.CurrentDuration, 1'000'000);
  EXPECT_EQ(p.CurrentSize, 125'000);
  EXPECT_EQ(p.FrameNumber, 50);
  EXPECT_EQ(p.FPS, 100);  // 50 frames in half a second of work
  EXPECT_FLOAT_EQ(p.BitRate, 1000.0f);  // 125000 bytes in one second: 1000 kbit/s
  // The report at 1000 ms moved the next due time to 1500 ms.
  EXPECT_FALSE(meter.Due(t0 + 1200ms, 500));
  for (int i = 0; i < 10; ++i) meter.VideoFrame();
  p = meter.Report(t0 + 1500ms, 130'000);
  // This rate is per interval: 10 frames in the 500 ms since the last report.
  EXPECT_EQ(p.FPS, 20);
  p = meter.Final(t0 + 2000ms, 150'000);
  EXPECT_EQ(p.FPS, 40);  // 60 frames in 1.5 s of work
  EXPECT_EQ(p.CurrentSize, 150'000);
}

}  // namespace
