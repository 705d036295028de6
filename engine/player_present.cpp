// The presenter thread: shows each picture when the clock reaches its time,
// drops pictures that are already late, reports the position and notices the
// end of the file.
#include <algorithm>

#include "engine/logger.h"
#include "engine/picture_rgb.h"
#include "engine/player_session.h"

namespace {
constexpr int64_t kPositionEveryUs = 200000;
constexpr int64_t kIdleWaitUs = 10000;
}  // namespace

void TPlaySession::Show(TPictureItem item) {
  const AVFrame& frame = *item.Frame;
  // Fitted upright; scaled before the turn, so with swapped sides.
  const bool swapped = orientation_.SidesSwapped();
  int w = 0, h = 0;
  if (swapped)
    FitPicture(frame.height, frame.width, av_inv_q(frame.sample_aspect_ratio), areaW_, areaH_, w, h);
  else
    FitPicture(frame.width, frame.height, frame.sample_aspect_ratio, areaW_, areaH_, w, h);
  TVideoFrame picture = Orient(ToRgb(frame, swapped ? h : w, swapped ? w : h, presentScaler_), orientation_);
  {
    std::lock_guard lock(shownMutex_);
    shown_ = std::move(item.Frame);
  }
  if (picture.Width > 0) sink_.Picture(std::move(picture));
}

void TPlaySession::PresentLoop() {
  int shownSerial = -1;     // the serial whose first picture has been shown
  int videoEndSerial = -1;  // the serial whose last picture has been taken
  int endedSerial = -1;     // the serial whose end has been reported
  int64_t shownUntil = 0;   // end of the time of the picture on show
  int64_t nextReport = 0;   // system time of the next position report
  int64_t reported = 0;     // the last position reported, in reportedSerial
  int reportedSerial = -1;
  // For the debug line at the end: pictures shown on time, dropped as late,
  // and how far from their time the shown ones came (microseconds).
  int64_t shownCount = 0, droppedCount = 0, offsetSum = 0, offsetMax = 0;

  // Within the file's length; and never back within a serial: the sound
  // taking over the clock from the first picture may set it back a little.
  auto report = [&](int serial, int64_t pts, bool first) {
    pts = duration_ > 0 ? std::clamp<int64_t>(pts, 0, duration_) : std::max<int64_t>(pts, 0);
    reported = first ? pts : std::max(reported, pts);
    sink_.Position(serial, reported);
    reportedSerial = serial;
    nextReport = TPlayerClock::Now() + kPositionEveryUs;
  };

  while (!Aborted()) {
    const int serial = serial_.load();
    const bool paused = Paused();
    int64_t waitUs = kIdleWaitUs;

    // Pictures: the first of a serial at once (also while paused, so an open
    // or a seek shows where it is), then each at its time.
    while (video_.Present() && !Aborted()) {
      bool has = false, end = false;
      int itemSerial = 0;
      int64_t pts = 0, duration = 0;
      pictures_.Look(0, [&](const TPictureItem& it) {
        has = true;
        end = it.End;
        itemSerial = it.Serial;
        pts = it.Pts;
        duration = it.Duration;
      });
      if (!has) break;
      if (itemSerial != serial) {
        pictures_.TryPop();
        continue;
      }
      if (end) {
        videoEndSerial = serial;
        pictures_.TryPop();
        continue;
      }
      const int64_t now = TPlayerClock::Now();
      if (shownSerial != serial) {
        clock_.SetIfUnset(serial, pts, now);
        shownSerial = serial;
        shownUntil = pts + duration;
        if (auto item = pictures_.TryPop()) Show(std::move(*item));
        report(serial, pts, true);
        continue;
      }
      if (paused) break;
      const auto clock = clock_.Get(serial);
      if (!clock) {
        clock_.SetIfUnset(serial, pts, now);
        continue;
      }
      if (pts > *clock) {
        waitUs = std::min(waitUs, pts - *clock);
        break;
      }
      // Due. When the next picture is due as well this one is late: drop it.
      bool nextDue = false;
      pictures_.Look(1, [&](const TPictureItem& it) {
        nextDue = !it.End && it.Serial == serial && it.Pts <= *clock;
      });
      auto item = pictures_.TryPop();
      if (!item) continue;
      if (nextDue) {
        ++droppedCount;
        continue;
      }
      shownUntil = pts + duration;
      Show(std::move(*item));
      ++shownCount;
      offsetSum += *clock - pts;
      offsetMax = std::max(offsetMax, *clock - pts);
    }

    const auto clock = clock_.Get(serial);
    const int64_t now = TPlayerClock::Now();
    if (!paused && endedSerial != serial) {
      if (clock && now >= nextReport) report(serial, *clock, reportedSerial != serial);
      const bool videoDone =
          !video_.Present() || (videoEndSerial == serial &&
                          (shownSerial != serial || (clock && *clock >= shownUntil)));
      // The last sound handed to the output is heard a device buffer later.
      const bool audioDone = !audio_.Present() || (audioBuffer_.Drained(serial) &&
                                             (!clock || *clock >= audioBuffer_.SoundEnd(serial)));
      if (videoDone && audioDone) {
        if (clock) report(serial, *clock, reportedSerial != serial);
        sink_.Ended(serial);
        endedSerial = serial;
      }
    }

    std::unique_lock lock(control_);
    controlChanged_.wait_for(lock, std::chrono::microseconds(std::max<int64_t>(waitUs, 1000)),
                             [&] { return Aborted() || paused_ != paused || serial_.load() != serial; });
  }
  if (shownCount + droppedCount > 0)
    EngineLog(TLogLevel::llDebug, "player: " + std::to_string(shownCount) + " pictures shown in time, " +
                                      std::to_string(droppedCount) + " dropped as late; shown " +
                                      std::to_string(offsetSum / std::max<int64_t>(shownCount, 1)) +
                                      " us late on average, " + std::to_string(offsetMax) + " us at most");
}
