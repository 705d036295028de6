// The progress of one running conversion, computed in one place: how far the
// output has got, how fast pictures are encoded (time spent paused left out),
// and when the next report is due.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/reports.h"

class TProgressMeter {
 public:
  using Clock = std::chrono::steady_clock;

  TProgressMeter(int taskIndex, int64_t totalDuration, Clock::time_point now);

  // A frame of the output reached this output time (end of the frame, us).
  void OutputTime(int64_t us);
  void VideoFrame() { ++frames_; }
  void Quality(float q) { quality_ = q; }
  void Paused(Clock::duration d) { paused_ += d; }

  // True when a report is due (interval in milliseconds).
  bool Due(Clock::time_point now, int intervalMs) const;
  // The report, and the start of the next interval.
  TProgressInfo Report(Clock::time_point now, int64_t bytesWritten);
  // The last report of a conversion: speed over the whole run.
  TProgressInfo Final(Clock::time_point now, int64_t bytesWritten);

 private:
  TProgressInfo Fill(int64_t bytesWritten) const;

  TProgressInfo info_;
  Clock::time_point start_, lastReport_;
  Clock::duration paused_{}, pausedAtLastReport_{};
  int64_t currentUs_ = 0;
  int frames_ = 0, framesAtLastReport_ = 0;
  float quality_ = 0;
  int fps_ = 0;
};
