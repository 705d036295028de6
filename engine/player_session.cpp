/*
 * Owns the playback of one opened file. Open reads the file and opens a decoder for each chosen
 * stream. Start then opens the sound output and spawns the decoder, presenter and demux threads.
 * Seek, SetPaused and Abort steer those threads through state guarded by control_, and every queue
 * change wakes waiters on controlChanged_ through NotifyControl. The destructor aborts and joins
 * every thread before the sound output is released.
 */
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
// Each decoder shares the cores with the other decoder, the sound and the
// presenter.
constexpr int kDecoderThreads = 2;

}  // namespace

TPlaySession::TPlaySession(TPlayerSink& sink, const TPlayerSettings& settings)
    : sink_(sink),
      settings_(settings),
      audioPackets_(kUnlimited),
      videoPackets_(kUnlimited),
      pictures_(kPictureQueue) {
  // The demuxer waits for the decoders to take packets, the presenter for
  // pictures to come.
  for (auto* q : {&audioPackets_, &videoPackets_}) q->SetOnChange([this] { NotifyControl(); });
  pictures_.SetOnChange([this] { NotifyControl(); });
}

TPlaySession::~TPlaySession() {
  // Abort wakes every loop out of its queue or wait; without it, join could block.
  Abort();
  for (auto& t : threads_) t.join();
  audioOut_.reset();
}

bool TPlaySession::Open(const std::string& fileName, std::string& err) {
  media::OpenRequest request;
  request.path = fileName;
  request.interrupt = cancel_.InterruptCallback();
  format_ = media::OpenInput(request, &err);
  if (!format_) return false;
  AVFormatContext* fmt = format_.get();
  // Positions count from the file's start time: ToMicros subtracts it and a seek adds it back. A
  // duration of 0 means unknown, and Report then applies no upper bound.
  startTime_ = fmt->start_time == AV_NOPTS_VALUE ? 0 : fmt->start_time;
  duration_ = fmt->duration == AV_NOPTS_VALUE ? 0 : std::max<int64_t>(0, fmt->duration);

  const media::TStreamChoice chosen = media::ChooseStreams(fmt);
  std::string videoErr, audioErr;
  if (chosen.video >= 0 && !OpenStream(chosen.video, video_, videoErr))
    EngineLog(TLogLevel::llWarning, "player: video stream " + std::to_string(chosen.video) + ": " + videoErr);
  if (video_.Present()) {
    const AVRational rate = av_guess_frame_rate(fmt, fmt->streams[video_.Index], nullptr);
    // One frame's length in microseconds. At 25/1 frames per second, the inverse 1/25 rescales to
    // 40000. Used as the duration of pictures that carry none.
    if (rate.num > 0 && rate.den > 0) videoFrameUs_ = av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q);
    orientation_ = StreamOrientation(video_.St);
  }
  if (chosen.audio >= 0 && !OpenStream(chosen.audio, audio_, audioErr))
    EngineLog(TLogLevel::llWarning, "player: audio stream " + std::to_string(chosen.audio) + ": " + audioErr);
  if (!video_.Present() && !audio_.Present()) {
    // When both streams failed, the video error is the one returned.
    err = !videoErr.empty() ? videoErr : audioErr;
    return false;
  }
  EngineLog(TLogLevel::llDebug, "player: video stream " + std::to_string(video_.Index) + ", audio stream " +
                                    std::to_string(audio_.Index));
  // The streams not played are not even read.
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    if (static_cast<int>(i) != audio_.Index && static_cast<int>(i) != video_.Index)
      fmt->streams[i]->discard = AVDISCARD_ALL;
  return true;
}

bool TPlaySession::OpenStream(int index, TPlayedStream& stream, std::string& err) {
  const AVStream* st = format_->streams[index];
  if (!stream.Decoder.Open(st, kDecoderThreads, &err)) return false;
  stream.Index = index;
  stream.St = st;
  return true;
}

int TPlaySession::FrameWidth() const {
  if (!video_.Present()) return -1;
  // Sizes are given upright: an orientation that swaps sides swaps width and height.
  return orientation_.SidesSwapped() ? video_.St->codecpar->height : video_.St->codecpar->width;
}

int TPlaySession::FrameHeight() const {
  if (!video_.Present()) return -1;
  return orientation_.SidesSwapped() ? video_.St->codecpar->width : video_.St->codecpar->height;
}

template <class Loop>
void TPlaySession::Spawn(Loop loop) {
  // Counted before the thread starts, so running_ cannot reach zero while a loop is yet to begin.
  ++running_;
  threads_.emplace_back([this, loop = std::move(loop)]() mutable {
    loop();
    --running_;
    sink_.Changed();
  });
}

void TPlaySession::Start(int areaW, int areaH, bool paused) {
  areaW_ = areaW;
  areaH_ = areaH;
  paused_ = paused;
  // The clock's pause is set before any thread runs.
  clock_.SetPaused(paused);
  if (audio_.Present()) {
    const AVCodecContext* decoder = audio_.Decoder.Context();
    TAudioFormat want;
    // 44100 is used when the decoder reports no rate. Channels are clamped to one or two, so a
    // six-channel stream asks for two.
    want.Rate = decoder->sample_rate > 0 ? decoder->sample_rate : 44100;
    want.Channels = std::clamp(decoder->ch_layout.nb_channels, 1, 2);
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
    Spawn([this, decoder = std::move(audio_.Decoder)]() mutable { AudioDecodeLoop(std::move(decoder)); });
  }
  if (video_.Present())
    Spawn([this, decoder = std::move(video_.Decoder)]() mutable { VideoDecodeLoop(std::move(decoder)); });
  Spawn([this] { PresentLoop(); });
  // Demux starts last, once each consumer of its queues is running.
  Spawn([this] { DemuxLoop(); });
  // The output is unpaused only after every thread is spawned; a paused start leaves this to
  // SetPaused.
  if (audioOut_ && !paused) audioOut_->SetPaused(false);
}

bool TPlaySession::Paused() const {
  std::lock_guard lock(control_);
  return paused_;
}

void TPlaySession::SetPaused(bool paused) {
  {
    std::lock_guard lock(control_);
    // Repeating the current state does nothing, so the output and clock are not touched again.
    if (paused_ == paused) return;
    paused_ = paused;
  }
  if (audioOut_) audioOut_->SetPaused(paused);
  clock_.SetPaused(paused);
  controlChanged_.notify_all();
}

int TPlaySession::Seek(int64_t pts) {
  int serial;
  {
    std::lock_guard lock(control_);
    // Each request takes the next serial. Only the demux thread makes it current, in CarryOutSeek.
    serial = ++requestedSerial_;
    seekPending_ = true;
    // Negative targets go to the file's start.
    seekTarget_ = std::max<int64_t>(0, pts);
  }
  controlChanged_.notify_all();
  return serial;
}

TPlaySession::TLanding TPlaySession::Landing() const {
  std::lock_guard lock(control_);
  return landing_;
}

void TPlaySession::NotifyControl() {
  {
    // Taking the lock orders the change before a waiter's next look at it.
    std::lock_guard lock(control_);
  }
  controlChanged_.notify_all();
}

// Serials only grow, so once a later seek is carried out, an earlier serial counts as done too.
bool TPlaySession::SeekDone(int serial) const { return serial_.load() >= serial; }

void TPlaySession::Abort() {
  cancel_.Stop();
  NotifyControl();
  audioPackets_.Abort();
  videoPackets_.Abort();
  pictures_.Abort();
  audioBuffer_.Abort();
  if (audioOut_) audioOut_->SetPaused(true);
}

TVideoFrame TPlaySession::CurrentFrame() const {
  av::FramePtr copy(av_frame_alloc());
  int64_t pts;
  {
    std::lock_guard lock(shownMutex_);
    // The shown frame is only referenced under the lock; the conversion below runs outside it.
    if (!shown_ || !copy || av_frame_ref(copy.get(), shown_.get()) < 0) return {};
    pts = shownPts_;
  }
  av::SwsPtr sws;
  // A fresh scaler is made on each call, at the frame's own size.
  TVideoFrame picture = Orient(ToRgb(*copy, copy->width, copy->height, sws), orientation_);
  if (picture.Width > 0) picture.Pts = pts;
  return picture;
}
