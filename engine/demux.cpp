#include "engine/demux.h"

#include <cinttypes>

#include "engine/logger.h"
#include "engine/media_input.h"

namespace {

// Read errors noted one by one, and in all, before the input is taken to end.
constexpr int kReadErrorsNoted = 3;
constexpr int kMaxReadErrors = 1000;

std::string TimeText(int64_t us) {
  const int64_t s = std::max<int64_t>(us, 0) / 1000000;
  char buf[32];
  snprintf(buf, sizeof buf, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, s / 3600, s / 60 % 60, s % 60);
  return buf;
}

}  // namespace

bool TDemuxer::Open(const TTask& task, TRunControl& control, std::string* error) {
  av::Dict options;
  media::OpenRequest request;
  if (!InputRequest(task, &options, &request, error)) return false;
  request.interrupt = control.InterruptCallback();
  request.analysed = &task.analysed;
  ic_ = media::OpenInput(request, error);
  if (!ic_) return false;

  const TOutputPlan& plan = task.plan;
  const media::TStreamChoice chosen = media::ChooseStreams(ic_.get(), task.input.ProgramID);
  if (plan.video.enabled) video_ = chosen.video;
  if (plan.audio.enabled) audio_ = chosen.audio;
  if (plan.subtitles)
    subtitle_ = av_find_best_stream(ic_.get(), AVMEDIA_TYPE_SUBTITLE, -1, video_ >= 0 ? video_ : audio_, nullptr, 0);
  if (subtitle_ < 0) subtitle_ = -1;
  if (video_ < 0 && audio_ < 0) {
    *error = "The input no longer has the streams it had when it was added";
    return false;
  }
  // The streams not converted are still read (and ignored): how far the file
  // goes is told by all of them.

  const int64_t fileStart = ic_->start_time == AV_NOPTS_VALUE ? 0 : ic_->start_time;
  const int64_t inputSkip =
      task.input.TimeStart != kNoTimestamp && task.input.TimeStart > 0 ? task.input.TimeStart : 0;
  skipUs_ = inputSkip + plan.start;
  zeroUs_ = plan.copyTimestamps ? 0 : fileStart + skipUs_;
  trimStartUs_ = plan.copyTimestamps ? fileStart + skipUs_ : 0;
  if (skipUs_ > 0) {
    const int64_t target = fileStart + skipUs_;
    const int ret = avformat_seek_file(ic_.get(), -1, INT64_MIN, target, target, 0);
    if (ret < 0)  // reading from the start and dropping what comes before still works
      EngineLog(TLogLevel::llWarning, "Could not seek the input to the start offset: " + av::ErrorText(ret));
  }
  return true;
}

int64_t TDemuxer::RemainingUs() const {
  if (ic_->duration == AV_NOPTS_VALUE || ic_->duration <= 0) return 0;
  return std::max<int64_t>(ic_->duration - skipUs_, 0);
}

int64_t TDemuxer::DurationUs() const {
  return ic_->duration == AV_NOPTS_VALUE ? 0 : std::max<int64_t>(ic_->duration, 0);
}

bool TDemuxer::DurationEstimated() const {
  return ic_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
}

AVRational TDemuxer::FrameRate(int index) const {
  const AVRational r = av_guess_frame_rate(ic_.get(), ic_->streams[index], nullptr);
  // Time bases posing as frame rates (1/90000, 1/1000) are no frame rates.
  if (r.num <= 0 || r.den <= 0 || av_q2d(r) > 1000) return {0, 1};
  return r;
}

int TDemuxer::Read(AVPacket* pkt) {
  for (;;) {
    const int ret = av_read_frame(ic_.get(), pkt);
    if (ret >= 0) {
      Reached(pkt);
      return ret;
    }
    if (ret == AVERROR_EOF || ret == AVERROR_EXIT || ret == AVERROR(EAGAIN) || ret == AVERROR(ENOMEM)) return ret;
    if (!SkipDamage(ret)) return AVERROR_EOF;
  }
}

bool TDemuxer::SkipDamage(int err) {
  // Reading goes on only while it moves forward in the file; an error at the
  // same place twice, or at the file's end, is where the data stops.
  AVIOContext* pb = ic_->pb;
  const int64_t at = pb ? avio_tell(pb) : -1;
  const bool ended = at < 0 || at == lastErrorAt_ || (pb && avio_feof(pb)) || ++readErrors_ > kMaxReadErrors;
  lastErrorAt_ = at;
  if (ended) {
    notes_.push_back("the input could not be read past " + TimeText(reachedUs_) + " (" + av::ErrorText(err) +
                     "): converting what was read");
    return false;
  }
  if (readErrors_ <= kReadErrorsNoted)
    notes_.push_back("damaged data in the input after " + TimeText(reachedUs_) + " skipped: " + av::ErrorText(err));
  else if (readErrors_ == kReadErrorsNoted + 1)
    notes_.push_back("more damaged data in the input skipped; not noted one by one");
  return true;
}

void TDemuxer::Reached(const AVPacket* pkt) {
  const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
  if (ts == AV_NOPTS_VALUE) return;
  const AVRational tb = ic_->streams[pkt->stream_index]->time_base;
  reachedUs_ = std::max(reachedUs_, av::ToMicros(ts + std::max<int64_t>(pkt->duration, 0), tb) - zeroUs_ - trimStartUs_);
}

std::vector<std::string> TDemuxer::TakeNotes() {
  std::vector<std::string> notes;
  notes.swap(notes_);
  return notes;
}
