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
  const TAudioFormat out = audioOut_->Format();
  AVChannelLayout outLayout;
  av_channel_layout_default(&outLayout, out.Channels);
  SwrPtr swr;
  // The input the converter was made for; a change mid-stream makes a new one.
  int inFormat = -1, inRate = 0;
  AVChannelLayout inLayout{};
  std::vector<uint8_t> converted;
  int64_t nextPts = 0;

  // Converts in (or drains the converter when in is null) and writes the
  // result at pts, from target on. False once the session aborted.
  auto convertAndWrite = [&](const AVFrame* in, int serial, int64_t pts, int64_t target) {
    if (!swr) return true;
    const int inSamples = in ? in->nb_samples : 0;
    const int room = swr_get_out_samples(swr.get(), inSamples);
    if (room <= 0) return true;
    converted.resize(static_cast<size_t>(room) * out.FrameBytes());
    uint8_t* dst = converted.data();
    const int n = swr_convert(swr.get(), &dst, room, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                              inSamples);
    if (n <= 0) return true;
    nextPts = pts + int64_t{n} * 1000000 / out.Rate;
    // Whole samples before the target of a seek are not played.
    int skip = 0;
    if (pts < target) skip = static_cast<int>(std::min<int64_t>(n, (target - pts) * out.Rate / 1000000));
    if (skip >= n) return true;
    const int64_t firstPts = pts + int64_t{skip} * 1000000 / out.Rate;
    return audioBuffer_.Write(serial, converted.data() + static_cast<size_t>(skip) * out.FrameBytes(),
                              static_cast<size_t>(n - skip) * out.FrameBytes(), firstPts);
  };

  int64_t lastTarget = INT64_MIN;
  int lastSerial = 0;
  DecodeLoop(
      decoder, audioPackets_, [](const AVPacket&, int64_t) {},
      [&](AVFrame* frame, int serial, int64_t target) {
        if (serial != lastSerial) {
          // After a seek the converter's held-back samples belong to the old place.
          swr.reset();
          lastSerial = serial;
        }
        lastTarget = target;
        if (!swr || frame->format != inFormat || frame->sample_rate != inRate ||
            av_channel_layout_compare(&frame->ch_layout, &inLayout) != 0) {
          SwrContext* s = nullptr;
          if (swr_alloc_set_opts2(&s, &outLayout, AV_SAMPLE_FMT_S16, out.Rate, &frame->ch_layout,
                                  static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                  nullptr) < 0 ||
              swr_init(s) < 0) {
            swr_free(&s);
            return true;  // this frame stays silent
          }
          swr.reset(s);
          inFormat = frame->format;
          inRate = frame->sample_rate;
          av_channel_layout_uninit(&inLayout);
          av_channel_layout_copy(&inLayout, &frame->ch_layout);
        }
        int64_t pts = ToMicros(frame->best_effort_timestamp, audio_.St);
        if (pts == AV_NOPTS_VALUE) pts = nextPts;
        return convertAndWrite(frame, serial, pts, target);
      },
      [&](int serial) {
        if (serial == lastSerial) convertAndWrite(nullptr, serial, nextPts, lastTarget);
        audioBuffer_.SetEof(serial);
      });
  av_channel_layout_uninit(&inLayout);
  av_channel_layout_uninit(&outLayout);
}
