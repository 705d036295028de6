#include "engine/demux.h"

#include "engine/logger.h"
#include "engine/media_input.h"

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

int TDemuxer::Read(AVPacket* pkt) { return av_read_frame(ic_.get(), pkt); }
