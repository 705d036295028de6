/*
 * Carries one converted stream from packets to encoded output. Decode sends a packet and receives
 * frames; Decoded times them and pushes them into the filter graph; Pull takes the filtered
 * frames; Encode stamps and encodes them, opening the encoder on the first filtered frame. At the
 * end, EndDecoding flushes the decoder, EndFiltering drains the graph and EndEncoding flushes the
 * encoder, each feeding the stage after it. inputClosed_, nextPts_ and inputEndUs_ carry state
 * from frame to frame and across graph rebuilds.
 */
#include "engine/transcode_pipe.h"

#include <algorithm>

#include "engine/demux.h"
#include "engine/mux.h"
#include "engine/output_plan.h"
#include "engine/progress.h"

namespace {
// Damaged packets reported one by one before the count is only summed up.
constexpr int kDecodeErrorsLogged = 3;
}  // namespace

bool TTranscodePipe::Open() {
  const int threads = host_.Engine().codecThreads;
  if (!decoder_.Open(stream_, threads, host_.Error())) return false;
  graph_.SetThreads(threads);
  return ConfigureFromDecoder();
}

std::optional<int64_t> TTranscodePipe::LengthUs() const {
  if (stream_->duration == AV_NOPTS_VALUE) return std::nullopt;
  return av::ToMicros(stream_->duration, stream_->time_base);
}

// Progress counts from the trim start, not from the input's zero.
int64_t TTranscodePipe::ReachedUs() const { return inputEndUs_ - host_.Input().TrimStartUs(); }

void TTranscodePipe::NoteDamage() {
  // Only a count beyond the first few is summed up here, because CountDamage already reported each
  // of those.
  if (decodeErrors_ > kDecodeErrorsLogged)
    host_.Note(TLogLevel::llWarning, std::to_string(decodeErrors_) + " damaged packets in the " + Kind() + " stream");
}

void TTranscodePipe::SetTrim(int64_t& start, int64_t& end) const {
  const TDemuxer& in = host_.Input();
  const int64_t lengthUs = host_.Plan().length;
  if (in.SkipUs() > 0 || lengthUs > 0) start = in.TrimStartUs();
  if (lengthUs > 0) end = in.TrimStartUs() + lengthUs;
}

bool TTranscodePipe::Decode(const AVPacket* pkt) {
  for (;;) {
    int ret = decoder_.Send(pkt);
    // EAGAIN from Send means the decoder is full. Its frames are received first, then the same
    // packet is sent again by the outer loop.
    const bool again = ret == AVERROR(EAGAIN);
    // EOF from Send only means the decoder was already flushed, so it is not counted as damage.
    if (ret < 0 && !again && ret != AVERROR_EOF) CountDamage(ret);
    int received = 0;
    for (;;) {
      ret = decoder_.Receive(frame_.get());
      if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) break;
      if (ret < 0) {
        CountDamage(ret);
        if (ret == AVERROR(ENOMEM)) return FailAv("Decoding failed", ret);
        // Once a run of errors passes a thousand, the receive loop stops, so a decoder that keeps
        // failing cannot hold the pipe forever.
        if (++received > 1000) break;  // a decoder stuck on errors
        continue;
      }
      ++received;
      if (!Decoded(frame_.get())) return false;
    }
    // Full, yet giving nothing back: the packet cannot go in.
    if (!again || received == 0) return true;
  }
}

void TTranscodePipe::CountDamage(int err) {
  if (++decodeErrors_ <= kDecodeErrorsLogged)
    host_.Note(TLogLevel::llWarning, std::string("damaged data in the ") + Kind() + " stream: " + av::ErrorText(err));
}

bool TTranscodePipe::Decoded(AVFrame* f) {
  if (Dropped()) {
    av_frame_unref(f);
    return true;
  }
  SetTime(f);
  if (!FollowFormat(f)) return false;
  // After the graph reports its end, frames are still timed, so inputEndUs_ keeps growing, but
  // they are no longer pushed.
  if (inputClosed_) {
    av_frame_unref(f);
    return true;
  }
  const int ret = graph_.Push(f);
  av_frame_unref(f);
  // EOF from Push means the graph takes no more input. Reading is marked done for this stream, but
  // frames the graph still holds are pulled below.
  if (ret == AVERROR_EOF) {
    inputClosed_ = true;
    MarkReadDone();
  } else if (ret < 0) {
    return FailAv(std::string("Filtering the ") + Kind() + " failed", ret);
  }
  return Pull();
}

// A frame without time stamp follows on from the one before; times move to
// the output's zero.
void TTranscodePipe::SetTime(AVFrame* f) {
  const AVRational tb = stream_->time_base;
  const int64_t zero = av::FromMicros(host_.Input().ZeroUs(), tb);
  int64_t ts = f->best_effort_timestamp;
  // For example, with time base 1/1000 and a previous frame at 400 lasting 40, nextPts_ is 440, so
  // a frame without a time stamp gets 440. A first frame without one gets the zero and so lands at
  // output 0.
  if (ts == AV_NOPTS_VALUE) ts = nextPts_ != AV_NOPTS_VALUE ? nextPts_ : zero;
  // A negative duration would move nextPts_ backwards, so it is clamped to 0.
  const int64_t duration = std::max<int64_t>(FrameDuration(f, tb), 0);
  nextPts_ = ts + duration;
  f->pts = ts - zero;
  inputEndUs_ = std::max(inputEndUs_, av::ToMicros(f->pts + duration, tb));
}

// Hands the graph's end to its filters and encodes what comes out: before
// the graph is set up anew, and at the end of the input.
bool TTranscodePipe::DrainGraph() {
  if (!graph_.Configured()) return true;
  if (!inputClosed_) {
    // The graph is closed at the time the next frame would have had, in output time, so the last
    // frame keeps its length. With no frame seen, it closes at 0.
    const int64_t end =
        nextPts_ == AV_NOPTS_VALUE ? 0 : nextPts_ - av::FromMicros(host_.Input().ZeroUs(), stream_->time_base);
    const int ret = graph_.Close(end);
    if (ret < 0 && ret != AVERROR_EOF) return FailAv(std::string("Filtering the ") + Kind() + " failed", ret);
  }
  const bool ok = Pull();
  // Reset comes after pulling, so nothing the old graph held is lost, and inputClosed_ starts over
  // for the next graph.
  graph_.Reset();
  inputClosed_ = false;
  return ok;
}

bool TTranscodePipe::Pull() {
  for (;;) {
    const int ret = graph_.Pull(filtered_.get());
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
    if (ret < 0) return FailAv(std::string("Filtering the ") + Kind() + " failed", ret);
    const bool ok = Encode(filtered_.get());
    av_frame_unref(filtered_.get());
    if (!ok) return false;
  }
}

bool TTranscodePipe::Encode(AVFrame* f) {
  // The encoder is opened from the graph's first output. A failed open or a false Settled() stops
  // the pipe.
  if (!encoder_.IsOpen() && (!OpenEncoder() || !host_.Settled())) return false;
  int64_t endUs = 0;
  // A frame that Stamp refuses is dropped without an error.
  if (!Stamp(f, &endUs)) return true;
  host_.Meter().OutputTime(endUs - host_.Input().TrimStartUs());
  ++encoded_;
  const AVRational tb = encoder_.Context()->time_base;
  const int ret = encoder_.Encode(f, [&](AVPacket* pkt) { return Write(pkt, tb); });
  // If a message is already set, for example by writing, it is kept and only false is returned;
  // otherwise the encoder's code becomes the message.
  if (ret < 0) return host_.Error()->empty() ? FailAv(std::string("Encoding the ") + Kind() + " failed", ret) : false;
  return true;
}

// A dropped stream has nothing in its decoder; otherwise the null packet flushes the decoder.
bool TTranscodePipe::EndDecoding() { return Dropped() || Decode(nullptr); }

bool TTranscodePipe::EndEncoding() {
  if (!encoder_.IsOpen()) return true;
  const AVRational tb = encoder_.Context()->time_base;
  const int ret = encoder_.Flush([&](AVPacket* pkt) { return Write(pkt, tb); });
  if (ret < 0) return host_.Error()->empty() ? FailAv(std::string("Encoding the ") + Kind() + " failed", ret) : false;
  return true;
}
