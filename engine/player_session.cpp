#include "engine/player_session.h"

#include <algorithm>

#include "engine/logger.h"
#include "engine/media_input.h"
#include "engine/picture_rgb.h"

namespace {
// The demuxer bounds the packet queues itself (player_demux.cpp); decoded
// pictures are large, a few suffice to keep the presenter fed.
constexpr size_t kUnlimited = static_cast<size_t>(-1);
constexpr size_t kPictureQueue = 3;

// FFmpeg's choice of video stream, but never cover art: a song with a
// picture of its album plays as sound only, as any other song.
int BestMovingPicture(AVFormatContext* fmt) {
  auto still = [&](int i) { return (fmt->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0; };
  const int best = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (best < 0 || !still(best)) return best;
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !still(static_cast<int>(i)))
      return static_cast<int>(i);
  return -1;
}

}  // namespace

TPlaySession::TPlaySession(TPlayerSink& sink, const TPlayerSettings& settings)
    : sink_(sink),
      settings_(settings),
      audioPackets_(kUnlimited),
      videoPackets_(kUnlimited),
      pictures_(kPictureQueue) {}

TPlaySession::~TPlaySession() {
  Abort();
  for (auto& t : threads_) t.join();
  audioOut_.reset();
}

int TPlaySession::InterruptCallback(void* self) {
  return static_cast<TPlaySession*>(self)->aborted_.load() ? 1 : 0;
}

bool TPlaySession::Open(const std::string& fileName, std::string& err) {
  if (!media::MayOpen(fileName, &err)) return false;
  AVFormatContext* fmt = avformat_alloc_context();
  if (!fmt) {
    err = av::ErrorText(AVERROR(ENOMEM));
    return false;
  }
  fmt->interrupt_callback = {&TPlaySession::InterruptCallback, this};
  // avformat_open_input frees fmt when it fails.
  int r = avformat_open_input(&fmt, av::FileUrl(fileName).c_str(), nullptr, nullptr);
  if (r < 0) {
    err = av::ErrorText(r);
    return false;
  }
  format_.reset(fmt);
  r = avformat_find_stream_info(fmt, nullptr);
  if (r < 0) {
    err = av::ErrorText(r);
    return false;
  }
  startTime_ = fmt->start_time == AV_NOPTS_VALUE ? 0 : fmt->start_time;
  duration_ = fmt->duration == AV_NOPTS_VALUE ? 0 : std::max<int64_t>(0, fmt->duration);

  std::string videoErr, audioErr;
  const int v = BestMovingPicture(fmt);
  if (v >= 0 && !OpenDecoder(v, video_, videoErr))
    EngineLog(TLogLevel::llWarning, "player: video stream " + std::to_string(v) + ": " + videoErr);
  if (video_.Ctx) {
    const AVRational rate = av_guess_frame_rate(fmt, video_.St, nullptr);
    if (rate.num > 0 && rate.den > 0) videoFrameUs_ = av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q);
    orientation_ = StreamOrientation(video_.St);
  }
  const int a = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, v, nullptr, 0);
  if (a >= 0 && !OpenDecoder(a, audio_, audioErr))
    EngineLog(TLogLevel::llWarning, "player: audio stream " + std::to_string(a) + ": " + audioErr);
  if (!video_.Ctx && !audio_.Ctx) {
    // The reason of the stream that failed, else of the search itself.
    err = !videoErr.empty() ? videoErr : !audioErr.empty() ? audioErr : av::ErrorText(AVERROR_STREAM_NOT_FOUND);
    return false;
  }
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    if (static_cast<int>(i) != audio_.Stream && static_cast<int>(i) != video_.Stream)
      fmt->streams[i]->discard = AVDISCARD_ALL;
  return true;
}

bool TPlaySession::OpenDecoder(int stream, TDecoder& dec, std::string& err) {
  AVStream* st = format_->streams[stream];
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) {
    err = av::ErrorText(AVERROR_DECODER_NOT_FOUND);
    return false;
  }
  av::CodecContextPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx) {
    err = av::ErrorText(AVERROR(ENOMEM));
    return false;
  }
  int r = avcodec_parameters_to_context(ctx.get(), st->codecpar);
  if (r >= 0) {
    ctx->pkt_timebase = st->time_base;
    ctx->thread_count = 2;
    r = avcodec_open2(ctx.get(), codec, nullptr);
  }
  if (r < 0) {
    err = av::ErrorText(r);
    return false;
  }
  dec.Stream = stream;
  dec.St = st;
  dec.Ctx = std::move(ctx);
  return true;
}

int TPlaySession::FrameWidth() const {
  if (!video_.Present()) return -1;
  return orientation_.SidesSwapped() ? video_.St->codecpar->height : video_.St->codecpar->width;
}

int TPlaySession::FrameHeight() const {
  if (!video_.Present()) return -1;
  return orientation_.SidesSwapped() ? video_.St->codecpar->width : video_.St->codecpar->height;
}

void TPlaySession::Spawn(void (TPlaySession::*loop)()) {
  ++running_;
  threads_.emplace_back([this, loop] {
    (this->*loop)();
    --running_;
    sink_.Changed();
  });
}

void TPlaySession::Start(int areaW, int areaH, bool paused) {
  areaW_ = areaW;
  areaH_ = areaH;
  paused_ = paused;
  clock_.SetPaused(paused);
  if (audio_.Ctx) {
    TAudioFormat want;
    want.Rate = audio_.Ctx->sample_rate > 0 ? audio_.Ctx->sample_rate : 44100;
    want.Channels = std::clamp(audio_.Ctx->ch_layout.nb_channels, 1, 2);
    const TAudioOutLinks links{audioBuffer_, clock_, settings_.Mute, settings_.Volume};
    std::string why;
    audioOut_ = OpenSdlAudioOut(want, links, why);
    if (!audioOut_) {
      EngineLog(TLogLevel::llWarning, "player: no sound device (" + why + "), playing without sound");
      audioOut_ = OpenNullAudioOut(want, links);
    }
    const TAudioFormat& have = audioOut_->Format();
    // Half a second of sound ahead of the output.
    audioBuffer_.Configure(have.BytesPerSecond(), have.FrameBytes(), have.BytesPerSecond() / 2);
    Spawn(&TPlaySession::AudioDecodeLoop);
  }
  if (video_.Ctx) Spawn(&TPlaySession::VideoDecodeLoop);
  Spawn(&TPlaySession::PresentLoop);
  Spawn(&TPlaySession::DemuxLoop);
  if (audioOut_ && !paused) audioOut_->SetPaused(false);
}

bool TPlaySession::Paused() const {
  std::lock_guard lock(control_);
  return paused_;
}

void TPlaySession::SetPaused(bool paused) {
  {
    std::lock_guard lock(control_);
    if (paused_ == paused) return;
    paused_ = paused;
  }
  if (audioOut_) audioOut_->SetPaused(paused);
  clock_.SetPaused(paused);
  controlChanged_.notify_all();
}

int TPlaySession::Seek(int64_t pts, bool any) {
  int serial;
  {
    std::lock_guard lock(control_);
    serial = ++requestedSerial_;
    seekPending_ = true;
    seekTarget_ = std::max<int64_t>(0, pts);
    seekAny_ = any;
  }
  controlChanged_.notify_all();
  return serial;
}

int TPlaySession::Serial() const {
  std::lock_guard lock(control_);
  return requestedSerial_;
}

bool TPlaySession::SeekDone(int serial) const { return serial_.load() >= serial; }

void TPlaySession::Abort() {
  aborted_ = true;
  {
    // Taking the lock orders the flag before any waiter's next look at it.
    std::lock_guard lock(control_);
  }
  controlChanged_.notify_all();
  audioPackets_.Abort();
  videoPackets_.Abort();
  pictures_.Abort();
  audioBuffer_.Abort();
  if (audioOut_) audioOut_->SetPaused(true);
}

TVideoFrame TPlaySession::CurrentFrame() const {
  av::FramePtr copy(av_frame_alloc());
  {
    std::lock_guard lock(shownMutex_);
    if (!shown_ || !copy || av_frame_ref(copy.get(), shown_.get()) < 0) return {};
  }
  av::SwsPtr sws;
  return Orient(ToRgb(*copy, copy->width, copy->height, sws), orientation_);
}
