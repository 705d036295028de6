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

// What the presenter carries from one round of its loop to the next. Each
// round looks at the serial being played: the first picture of a serial
// shows at once (also while paused, so that an open or a seek shows where it
// lands), the others at their time.
class TPlaySession::TPresenter {
 public:
  explicit TPresenter(TPlaySession& s) : s_(s) {}

  void Run() {
    while (!s_.Aborted()) {
      const TLanding at = s_.Landing();
      const bool paused = s_.Paused();
      const int64_t waitUs = ShowPictures(at, paused);
      // Without pictures a serial lands as soon as it is current; a seek's
      // landing is reported at once, while the positions of the sound follow
      // once it plays.
      if (!s_.video_.Present() && landedSerial_ != at.Serial) {
        if (at.Serial > 0)
          Land(at, at.Target);
        else
          landedSerial_ = at.Serial;
      }
      if (!paused && endedSerial_ != at.Serial) ReportAndNoticeEnd(at.Serial, landedSerial_ == at.Serial);
      Wait(at.Serial, paused, waitUs);
    }
    LogStatistics();
  }

 private:
  // Shows the pictures that are due; returns how long to wait at most for
  // the next one.
  int64_t ShowPictures(const TLanding& at, bool paused) {
    while (s_.video_.Present() && !s_.Aborted()) {
      TPictureItem head;  // the facts of the next picture, without the picture
      if (!LookAtHead(&head)) return kIdleWaitUs;
      if (head.Serial != at.Serial) {
        s_.pictures_.TryPop();
        continue;
      }
      if (head.End) {
        videoEndSerial_ = at.Serial;
        s_.pictures_.TryPop();
        continue;
      }
      if (landedSerial_ != at.Serial) {
        ShowLanding(at, head);
        continue;
      }
      if (paused) return kIdleWaitUs;
      const auto clock = s_.clock_.Get(at.Serial);
      if (!clock) {
        s_.clock_.SetIfUnset(at.Serial, head.Pts, TPlayerClock::Now());
        continue;
      }
      if (head.Pts > *clock) return std::min(kIdleWaitUs, head.Pts - *clock);
      ShowDue(at, head, *clock);
    }
    return kIdleWaitUs;
  }

  bool LookAtHead(TPictureItem* head) const {
    return s_.pictures_.Look(0, [&](const TPictureItem& it) {
      head->Serial = it.Serial;
      head->End = it.End;
      head->Pts = it.Pts;
      head->Duration = it.Duration;
    });
  }

  // The first picture of a serial. The decoder dropped what ends before the
  // target: this picture is on show at the target, or the first after it.
  // Playback goes on from the target; a file opened goes on from its first
  // picture.
  void ShowLanding(const TLanding& at, const TPictureItem& head) {
    const int64_t from = at.Serial > 0 ? at.Target : head.Pts;
    s_.clock_.SetIfUnset(at.Serial, from, TPlayerClock::Now());
    shownUntil_ = head.Pts + head.Duration;
    if (auto item = s_.pictures_.TryPop()) Show(std::move(*item));
    Land(at, from);
  }

  // The head is due at clock. When the next picture is due as well this one
  // is late: dropped.
  void ShowDue(const TLanding& at, const TPictureItem& head, int64_t clock) {
    bool nextDue = false;
    s_.pictures_.Look(1, [&](const TPictureItem& it) {
      nextDue = !it.End && it.Serial == at.Serial && it.Pts <= clock;
    });
    auto item = s_.pictures_.TryPop();
    if (!item) return;
    if (nextDue) {
      ++droppedCount_;
      return;
    }
    shownUntil_ = head.Pts + head.Duration;
    Show(std::move(*item));
    ++shownCount_;
    offsetSum_ += clock - head.Pts;
    offsetMax_ = std::max(offsetMax_, clock - head.Pts);
  }

  void Show(TPictureItem item) {
    const AVFrame& frame = *item.Frame;
    // Fitted upright; scaled before the turn, so with swapped sides.
    const bool swapped = s_.orientation_.SidesSwapped();
    int w = 0, h = 0;
    if (swapped)
      FitPicture(frame.height, frame.width, av_inv_q(frame.sample_aspect_ratio), s_.areaW_, s_.areaH_, w, h);
    else
      FitPicture(frame.width, frame.height, frame.sample_aspect_ratio, s_.areaW_, s_.areaH_, w, h);
    TVideoFrame picture = Orient(ToRgb(frame, swapped ? h : w, swapped ? w : h, scaler_), s_.orientation_);
    picture.Pts = item.Pts;
    {
      std::lock_guard lock(s_.shownMutex_);
      s_.shown_ = std::move(item.Frame);
      s_.shownPts_ = item.Pts;
    }
    if (picture.Width > 0) s_.sink_.Picture(item.Serial, std::move(picture));
  }

  // The serial has landed: the host hears where, also while paused.
  void Land(const TLanding& at, int64_t pts) {
    landedSerial_ = at.Serial;
    Report(at.Serial, pts, true);
  }

  // While playing: the position now and then once the serial has landed
  // (the sound may run ahead of the first picture), and the end once the
  // last picture has had its time and the last sound has been heard.
  void ReportAndNoticeEnd(int serial, bool landed) {
    const auto clock = s_.clock_.Get(serial);
    if (landed && clock && TPlayerClock::Now() >= nextReport_) Report(serial, *clock, reportedSerial_ != serial);
    const bool videoDone = !s_.video_.Present() ||
                           (videoEndSerial_ == serial && (landedSerial_ != serial || (clock && *clock >= shownUntil_)));
    // The last sound handed to the output is heard a device buffer later.
    const bool audioDone = !s_.audio_.Present() || (s_.audioBuffer_.Drained(serial) &&
                                                   (!clock || *clock >= s_.audioBuffer_.SoundEnd(serial)));
    if (!videoDone || !audioDone) return;
    if (clock) Report(serial, *clock, reportedSerial_ != serial);
    s_.sink_.Ended(serial);
    endedSerial_ = serial;
  }

  // Within the file's length; and never back within a serial: the sound
  // taking over the clock from the first picture may set it back a little.
  void Report(int serial, int64_t pts, bool first) {
    const int64_t duration = s_.duration_;
    pts = duration > 0 ? std::clamp<int64_t>(pts, 0, duration) : std::max<int64_t>(pts, 0);
    reported_ = first ? pts : std::max(reported_, pts);
    s_.sink_.Position(serial, reported_);
    reportedSerial_ = serial;
    nextReport_ = TPlayerClock::Now() + kPositionEveryUs;
  }

  // Until the next picture is due, a picture comes to an empty queue, the
  // pause changes, a seek lands or the session aborts.
  void Wait(int serial, bool paused, int64_t waitUs) {
    const bool empty = s_.pictures_.Empty();
    std::unique_lock lock(s_.control_);
    s_.controlChanged_.wait_for(lock, std::chrono::microseconds(std::max<int64_t>(waitUs, 1000)), [&] {
      return s_.Aborted() || s_.paused_ != paused || s_.serial_.load() != serial ||
             (empty && !s_.pictures_.Empty());
    });
  }

  // For the debug line at the end: pictures shown on time, dropped as late,
  // and how far from their time the shown ones came.
  void LogStatistics() const {
    if (shownCount_ + droppedCount_ == 0) return;
    EngineLog(TLogLevel::llDebug, "player: " + std::to_string(shownCount_) + " pictures shown in time, " +
                                      std::to_string(droppedCount_) + " dropped as late; shown " +
                                      std::to_string(offsetSum_ / std::max<int64_t>(shownCount_, 1)) +
                                      " us late on average, " + std::to_string(offsetMax_) + " us at most");
  }

  TPlaySession& s_;
  av::SwsPtr scaler_;
  int landedSerial_ = -1;    // the serial whose landing has been shown or reported
  int videoEndSerial_ = -1;  // the serial whose last picture has been taken
  int endedSerial_ = -1;     // the serial whose end has been reported
  int64_t shownUntil_ = 0;   // end of the time of the picture on show
  int64_t nextReport_ = 0;   // system time of the next position report
  int64_t reported_ = 0;     // the last position reported, in reportedSerial_
  int reportedSerial_ = -1;
  int64_t shownCount_ = 0, droppedCount_ = 0, offsetSum_ = 0, offsetMax_ = 0;  // microseconds
};

void TPlaySession::PresentLoop() { TPresenter(*this).Run(); }
