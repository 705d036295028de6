// The decoder of one input stream.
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

 private:
  av::CodecContextPtr ctx_;
};
