// What one batch has done so far, from the engine's reports: how many files
// converted, failed or were stopped, and the overall progress. Fed on the
// user-interface thread by the window's report handlers; plain data.
#pragma once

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
  // A progress report. True when the overall progress moved by a hundredth
  // or more since the last true, so that the launcher is not flooded.
  bool Progress(const TProgressInfo& info);
  // A task's end report (task index 0 or higher).
  void TaskEnded(const TTerminateInfo& info);

  // The mean of the tasks' progress, an ended task counting whole; 0 to 1.
  double Fraction() const;
  int Converted() const { return converted_; }
  int Failed() const { return failed_; }
  int Stopped() const { return stopped_; }

  // The notification at the end of the batch, with the button "打开文件夹".
  Notice EndNotice(std::function<void()> openFolder) const;

 private:
  std::vector<double> done_;  // per task, 0 to 1
  int converted_ = 0, failed_ = 0, stopped_ = 0;
  double shown_ = 0;
};

// How far a task has got, 0 to 1; nullopt when its length is unknown.
std::optional<double> FractionOf(const TProgressInfo& info);

}  // namespace run
