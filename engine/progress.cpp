/*
 * Counts encoded frames and the furthest output time, and builds reports from them. Report
 * measures speed since the previous report and Final over the whole run, both leaving paused time
 * out. Due only compares times; Report is what starts the next interval.
 */
#include "engine/progress.h"

#include <algorithm>
#include <cmath>

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

TProgressMeter::TProgressMeter(int taskIndex, int64_t totalDuration, Clock::time_point now)
    : start_(now), lastReport_(now) {
  info_.TaskIndex = taskIndex;
  info_.TotalDuration = totalDuration;
}

// The maximum keeps the position from going back when frames of different streams arrive out of
// time order.
void TProgressMeter::OutputTime(int64_t us) { currentUs_ = std::max(currentUs_, us); }

bool TProgressMeter::Due(Clock::time_point now, int intervalMs) const {
  // Intervals below 1 ms count as 1 ms.
  return now - lastReport_ >= std::chrono::milliseconds(std::max(intervalMs, 1));
}

TProgressInfo TProgressMeter::Fill(int64_t bytesWritten) const {
  TProgressInfo p = info_;
  p.FrameNumber = frames_;
  p.FPS = fps_;
  p.Quality = quality_;
  p.CurrentSize = bytesWritten;
  p.CurrentDuration = currentUs_;
  // Kilobits per second over media time: 1,000,000 bytes at 8 s gives 8,000,000 bits / 8 s / 1000
  // = 1000. It is 0 before any time is reached.
  p.BitRate = currentUs_ > 0 ? static_cast<float>(bytesWritten * 8.0 / (currentUs_ / 1e6) / 1000.0) : 0.0f;
  return p;
}

TProgressInfo TProgressMeter::Report(Clock::time_point now, int64_t bytesWritten) {
  // Pause time gathered since the last report comes off the elapsed time: 2 s elapsed with 0.5 s
  // paused and 30 frames gives 20 fps. With no active time, fps keeps its previous value.
  const double active = Seconds((now - lastReport_) - (paused_ - pausedAtLastReport_));
  if (active > 0) fps_ = static_cast<int>(std::lround((frames_ - framesAtLastReport_) / active));
  lastReport_ = now;
  pausedAtLastReport_ = paused_;
  framesAtLastReport_ = frames_;
  return Fill(bytesWritten);
}

TProgressInfo TProgressMeter::Final(Clock::time_point now, int64_t bytesWritten) {
  const double active = Seconds((now - start_) - paused_);
  if (active > 0 && frames_ > 0) fps_ = static_cast<int>(std::lround(frames_ / active));
  return Fill(bytesWritten);
}
