// The two decoder threads: packets in, pictures to the presenter's queue and
// sound (converted to the output's format) to the sound buffer.
#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "engine/player_session.h"

namespace {
struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;

// Decoded sound in the output's format, into the sound buffer, from a seek's
// target on. The converter is made for the input's format, anew when that
// changes mid-stream and after a seek (what it holds back belongs to the
// place before).
class TSoundConverter {
 public:
  TSoundConverter(const TAudioFormat& out, TAudioBuffer& buffer) : out_(out), buffer_(buffer) {
    av_channel_layout_default(&outLayout_, out.Channels);
  }
  ~TSoundConverter() {
    av_channel_layout_uninit(&inLayout_);
    av_channel_layout_uninit(&outLayout_);
  }
  TSoundConverter(const TSoundConverter&) = delete;
  TSoundConverter& operator=(const TSoundConverter&) = delete;

  // frame decoded in serial at pts (AV_NOPTS_VALUE: following on from the
  // last). False once the session aborted.
  bool Write(AVFrame& frame, int serial, int64_t pts, int64_t target) {
    if (serial != serial_) {
      swr_.reset();
      serial_ = serial;
    }
    target_ = target;
    if (!Prepare(frame)) return true;  // this frame stays silent
    return Convert(&frame, pts == AV_NOPTS_VALUE ? nextPts_ : pts);
  }

  // The end of serial's sound: what the converter holds back.
  bool Drain(int serial) { return serial != serial_ || Convert(nullptr, nextPts_); }

 private:
  bool Prepare(AVFrame& frame) {
    if (swr_ && frame.format == inFormat_ && frame.sample_rate == inRate_ &&
        av_channel_layout_compare(&frame.ch_layout, &inLayout_) == 0)
      return true;
    swr_.reset();
    SwrContext* s = nullptr;
    if (swr_alloc_set_opts2(&s, &outLayout_, AV_SAMPLE_FMT_S16, out_.Rate, &frame.ch_layout,
                            static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr) < 0 ||
        swr_init(s) < 0) {
      swr_free(&s);
      return false;
    }
    swr_.reset(s);
    inFormat_ = frame.format;
    inRate_ = frame.sample_rate;
    av_channel_layout_uninit(&inLayout_);
    av_channel_layout_copy(&inLayout_, &frame.ch_layout);
    return true;
  }

  // Converts in (or drains the converter when in is null) and writes what
  // comes out at pts. False once the session aborted.
  bool Convert(const AVFrame* in, int64_t pts) {
    if (!swr_) return true;
    const int inSamples = in ? in->nb_samples : 0;
    const int room = swr_get_out_samples(swr_.get(), inSamples);
    if (room <= 0) return true;
    converted_.resize(static_cast<size_t>(room) * out_.FrameBytes());
    uint8_t* dst = converted_.data();
    const int n = swr_convert(swr_.get(), &dst, room, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                              inSamples);
    if (n <= 0) return true;
    nextPts_ = pts + int64_t{n} * 1000000 / out_.Rate;
    // Whole samples before the target of a seek are not played.
    int skip = 0;
    if (pts < target_) skip = static_cast<int>(std::min<int64_t>(n, (target_ - pts) * out_.Rate / 1000000));
    if (skip >= n) return true;
    const int64_t firstPts = pts + int64_t{skip} * 1000000 / out_.Rate;
    return buffer_.Write(serial_, converted_.data() + static_cast<size_t>(skip) * out_.FrameBytes(),
                         static_cast<size_t>(n - skip) * out_.FrameBytes(), firstPts);
  }

  const TAudioFormat out_;
  TAudioBuffer& buffer_;
  AVChannelLayout outLayout_{};
  SwrPtr swr_;
  int inFormat_ = -1, inRate_ = 0;  // what the converter was made for
  AVChannelLayout inLayout_{};
  int serial_ = 0;
  int64_t target_ = INT64_MIN;
  int64_t nextPts_ = 0;
  std::vector<uint8_t> converted_;
};

}  // namespace

int64_t TPlaySession::ToMicros(int64_t ts, const AVStream* st) const {
  if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  return av_rescale_q(ts, st->time_base, AV_TIME_BASE_Q) - startTime_;
}

// Runs one decoder until the session aborts. beforeSend(packet, target)
// sees each packet before the decoder does; onFrame(frame, serial, target)
// takes each decoded frame (false: stop, the session aborted), target being
// where the serial's seek lands (INT64_MIN: nothing to drop); onEnd(serial)
// follows the last frame of the file. Broken packets are skipped: FFmpeg logs
// them, and playback goes on.
template <class BeforeSend, class OnFrame, class OnEnd>
void TPlaySession::DecodeLoop(TDecoder& dec, TFrameQueue<TPacketItem>& packets, BeforeSend beforeSend,
                              OnFrame onFrame, OnEnd onEnd) {
  av::FramePtr frame(av_frame_alloc());
  if (!frame) return;
  int serial = 0;
  int64_t target = INT64_MIN;
  while (auto item = packets.Pop()) {
    if (item->What == TPacketItem::kFlush) {
      dec.Flush();
      serial = item->Serial;
      target = item->Target;
      continue;
    }
    if (item->Serial != serial) continue;
    const bool end = item->What == TPacketItem::kEnd;
    if (!end) beforeSend(*item->Packet, target);
    if (dec.Send(end ? nullptr : item->Packet.get()) < 0 && !end) continue;
    while (dec.Receive(frame.get()) >= 0) {
      const bool go = onFrame(frame.get(), serial, target);
      av_frame_unref(frame.get());
      if (!go) return;
    }
    if (end) {
      onEnd(serial);
      // Drained decoders take packets again only after a flush.
      dec.Flush();
    }
  }
}

// Each loop owns its decoder, which goes with the thread (decode.h).
void TPlaySession::VideoDecodeLoop(TDecoder decoder) {
  const int64_t defaultDuration = videoFrameUs_;
  int64_t nextPts = 0;
  DecodeLoop(
      decoder, videoPackets_,
      [&](const AVPacket& pkt, int64_t target) {
        // A picture gone before the target that nothing refers to need not
        // be decoded: far from a key frame this is much of the way there.
        const int64_t pts = ToMicros(pkt.pts, video_.St);
        const int64_t duration = pkt.duration > 0 ? av::ToMicros(pkt.duration, video_.St->time_base) : defaultDuration;
        decoder.SkipUnreferenced(pts != AV_NOPTS_VALUE && pts + duration <= target);
      },
      [&](AVFrame* frame, int serial, int64_t target) {
        int64_t pts = ToMicros(frame->best_effort_timestamp, video_.St);
        if (pts == AV_NOPTS_VALUE) pts = nextPts;
        int64_t duration = frame->pkt_duration > 0 ? av_rescale_q(frame->pkt_duration, video_.St->time_base,
                                                                  AV_TIME_BASE_Q)
                                                   : defaultDuration;
        nextPts = pts + duration;
        // Gone before the target: the picture on show at the target is the
        // first that counts.
        if (pts + duration <= target) return true;
        TPictureItem item;
        item.Serial = serial;
        item.Frame.reset(av_frame_alloc());
        if (!item.Frame) return true;
        av_frame_move_ref(item.Frame.get(), frame);
        item.Pts = pts;
        item.Duration = duration;
        return pictures_.Push(std::move(item));
      },
      [&](int serial) {
        TPictureItem end;
        end.Serial = serial;
        end.End = true;
        pictures_.Push(std::move(end));
      });
}

void TPlaySession::AudioDecodeLoop(TDecoder decoder) {
  TSoundConverter converter(audioOut_->Format(), audioBuffer_);
  DecodeLoop(
      decoder, audioPackets_, [](const AVPacket&, int64_t) {},
      [&](AVFrame* frame, int serial, int64_t target) {
        return converter.Write(*frame, serial, ToMicros(frame->best_effort_timestamp, audio_.St), target);
      },
      [&](int serial) {
        converter.Drain(serial);
        audioBuffer_.SetEof(serial);
      });
}
