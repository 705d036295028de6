/*
 * Holds the parts of an output stream pipe that every kind shares: ending the reading past the
 * wanted length, leaving out a stream that never delivered, and writing through the host after the
 * pause and the kind's check.
 */
#include "engine/stream_pipe.h"

#include "engine/demux.h"
#include "engine/mux.h"
#include "engine/output_plan.h"

TStreamPipe::TStreamPipe(TPipeHost& host, AVStream* stream, const char* kind)
    : host_(host), stream_(stream), kind_(kind), slot_(host.Output().Declare(stream)) {}

bool TStreamPipe::Packet(AVPacket* pkt) {
  if (Done()) return true;
  const int64_t lengthUs = host_.Plan().length;
  if (lengthUs > 0) {
    const TDemuxer& in = host_.Input();
    // Decode time is preferred and presentation time is the fallback. A packet with neither is
    // always taken.
    const int64_t ts = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
    // A second's grace: frames are reordered and trimmed exactly later.
    if (ts != AV_NOPTS_VALUE &&
        av::ToMicros(ts, stream_->time_base) - in.ZeroUs() > in.TrimStartUs() + lengthUs + 1000000) {
      // With a trim start of 10 s and a length of 60 s, a packet more than 71 s after the input's
      // zero ends the reading and is not taken.
      readDone_ = true;
      return true;
    }
  }
  return Take(pkt);
}

void TStreamPipe::GiveUp() {
  host_.Note(TLogLevel::llWarning, std::string("the ") + kind_ + " stream delivered nothing in time; left out");
  dropped_ = true;
  host_.Output().Drop(slot_);
}

int TStreamPipe::Write(AVPacket* pkt, AVRational timeBase) {
  // When stopped, it returns AVERROR_EXIT without calling Check or writing.
  if (!host_.Hold()) return AVERROR_EXIT;
  if (const int ret = Check(pkt); ret < 0) return ret;
  return host_.Write(slot_, pkt, timeBase);
}

bool TStreamPipe::FailAv(const std::string& what, int err) { return host_.Fail(what + ": " + av::ErrorText(err)); }
