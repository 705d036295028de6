// What one batch has done so far, from the engine's reports: how many files
// converted, failed or were stopped, the overall progress (each task weighted
// by its input's duration), the time it has run (pauses left out) and the
// time it still needs. Fed on the user-interface thread by the window's
// report handlers; plain data. Times are milliseconds of a steady clock the
// caller reads, so that tests give them.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/ffmpeg_vcl.h"
#include "run/system_actions.h"

namespace run {

class BatchReport {
 public:
  // A new batch of `tasks` engine tasks; `refused` entries never became a
  // task and count as failed.
  void Begin(int tasks, int refused);
  // The tasks' weights (their inputs' durations, in any unit), task by task;
  // a weight that is not positive takes the mean of the others. Without
  // weights every task counts alike.
  void SetWeights(const std::vector<double>& weights);
  // The run's clock: started at the start, held while paused.
  void StartClock(int64_t nowMs);
  void PauseClock(int64_t nowMs);
  void ResumeClock(int64_t nowMs);
  // Milliseconds run so far, pauses left out.
  int64_t ElapsedMs(int64_t nowMs) const;
  // Notes how far the batch has got at this time (the window does at each
  // update of its status line), for the pace of the last 20 s. Nothing is
  // noted before the first progress: the time the tasks take to open their
  // files and reach their first report is not the pace of the work.
  void NoteTime(int64_t nowMs);
  // Milliseconds still needed: at the pace since the earliest of the notes of
  // the last 20 s once they span a second (a slow start, or a load that
  // changed, weighs no more), else at the pace so far; nothing until the
  // batch has done a hundredth and run two seconds, which give no pace yet.
  std::optional<int64_t> RemainingMs(int64_t nowMs) const;
  // Tasks that have ended, whatever their outcome, and the tasks in all.
  int Ended() const { return converted_ + failed_ - refused_ + stopped_; }
  int Tasks() const { return static_cast<int>(done_.size()); }
  // A progress report. True when the overall progress moved by a hundredth
  // or more since the last true, so that the launcher is not flooded.
  bool Progress(const TProgressInfo& info);
  // A task's end report (task index 0 or higher).
  void TaskEnded(const TTerminateInfo& info);

  // The weighted mean of the tasks' progress, an ended task counting whole;
  // 0 to 1.
  double Fraction() const;
  int Converted() const { return converted_; }
  int Failed() const { return failed_; }
  int Stopped() const { return stopped_; }

  // The notification at the end of the batch, with the button "打开文件夹".
  Notice EndNotice(std::function<void()> openFolder) const;

 private:
  std::vector<double> done_;    // per task, 0 to 1
  std::vector<double> weight_;  // per task, positive
  int converted_ = 0, failed_ = 0, stopped_ = 0, refused_ = 0;
  int64_t runMs_ = 0;               // run before the last (re)start of the clock
  std::optional<int64_t> runningSince_;
  struct Note {
    int64_t elapsedMs;
    double fraction;
  };
  std::deque<Note> notes_;  // the last 20 s of run time
  double shown_ = 0;
};

// How far a task has got, 0 to 1; nullopt when its length is unknown.
std::optional<double> FractionOf(const TProgressInfo& info);

}  // namespace run
