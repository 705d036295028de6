// Owning handles for the FFmpeg objects the player keeps, and FFmpeg's error
// text. Each handle frees its object with the matching FFmpeg call.
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

struct TAvFormatCloser {
  void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct TAvCodecFreer {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct TAvFrameFreer {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct TAvPacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct TSwrFreer {
  void operator()(SwrContext* p) const { swr_free(&p); }
};
struct TSwsFreer {
  void operator()(SwsContext* p) const { sws_freeContext(p); }
};

using TAvFormatPtr = std::unique_ptr<AVFormatContext, TAvFormatCloser>;
using TAvCodecPtr = std::unique_ptr<AVCodecContext, TAvCodecFreer>;
using TAvFramePtr = std::unique_ptr<AVFrame, TAvFrameFreer>;
using TAvPacketPtr = std::unique_ptr<AVPacket, TAvPacketFreer>;
using TSwrPtr = std::unique_ptr<SwrContext, TSwrFreer>;
using TSwsPtr = std::unique_ptr<SwsContext, TSwsFreer>;

// FFmpeg's own text for an error code, e.g. "No such file or directory".
inline std::string AvErrorText(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, buf, sizeof buf);
  return buf;
}
