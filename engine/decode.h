// The decoder of one input stream, for the conversion and the preview alike.
// One thread at a time uses it. Free it on the thread that decodes with it,
// not on the main thread: its own threads may be handing a log line to the
// main thread, which would then wait for them while they wait for it.
#pragma once

#include <string>

#include "engine/av_helpers.h"

class TDecoder {
 public:
  // threads: the decoder's thread count (0 = as many as the machine has).
  bool Open(const AVStream* stream, int threads, std::string* error);
  AVCodecContext* Context() const { return ctx_.get(); }

  // FFmpeg's send/receive pair; nullptr sends the end of the stream.
  int Send(const AVPacket* pkt) { return avcodec_send_packet(ctx_.get(), pkt); }
  int Receive(AVFrame* frame) { return avcodec_receive_frame(ctx_.get(), frame); }
  // Forgets what it holds (after a seek); also takes packets again after the end.
  void Flush() { avcodec_flush_buffers(ctx_.get()); }
  // On: the pictures of the next packets that no other picture refers to are
  // not decoded at all (catching up with a seek's target, where they would
  // be thrown away).
  void SkipUnreferenced(bool on) { ctx_->skip_frame = on ? AVDISCARD_NONREF : AVDISCARD_DEFAULT; }

 private:
  av::CodecContextPtr ctx_;
};
