// Small helpers over the FFmpeg C API shared by the engine's stages: owning
// pointers with the right free functions, error texts, file URLs.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace av {

// FFmpeg's text for an error code ("No such file or directory").
std::string ErrorText(int err);

// The FFmpeg libraries found at run time have the major versions the engine
// was built for. False with *error naming the first that does not.
bool CheckLibraryVersions(std::string* error);

// The URL under which libavformat opens a local path. The "file:" prefix
// keeps a colon in a file name from being read as a protocol.
std::string FileUrl(const std::string& path);

struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct InputFormatClose {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct FilterGraphFree {
  void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct SwsFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct AudioFifoFree {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatClose>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoFree>;

FramePtr MakeFrame();
PacketPtr MakePacket();

// An AVDictionary owned by value.
class Dict {
 public:
  Dict() = default;
  ~Dict() { av_dict_free(&d_); }
  Dict(const Dict& other) { av_dict_copy(&d_, other.d_, 0); }
  Dict& operator=(const Dict& other) {
    if (this != &other) {
      av_dict_free(&d_);
      av_dict_copy(&d_, other.d_, 0);
    }
    return *this;
  }
  Dict(Dict&& other) noexcept : d_(std::exchange(other.d_, nullptr)) {}
  Dict& operator=(Dict&& other) noexcept {
    std::swap(d_, other.d_);
    return *this;
  }

  void Set(const std::string& key, const std::string& value) {
    av_dict_set(&d_, key.c_str(), value.c_str(), 0);
  }
  bool Empty() const { return av_dict_count(d_) == 0; }
  // The first key left, for "option not found" messages.
  std::string FirstKey() const;
  AVDictionary** Out() { return &d_; }
  const AVDictionary* Get() const { return d_; }

 private:
  AVDictionary* d_ = nullptr;
};

// Name/value pairs in the order they are to be applied.
using OptionList = std::vector<std::pair<std::string, std::string>>;

// "key=value" lines: blank lines and lines starting with '#' are skipped,
// surrounding blanks removed. False with *badLine set for a line without "=".
bool ParseOptionLines(std::string_view text, OptionList& out, std::string* badLine);

// Microseconds in a stream's time base and back, for readability at call sites.
inline int64_t ToMicros(int64_t ts, AVRational tb) { return av_rescale_q(ts, tb, AV_TIME_BASE_Q); }
inline int64_t FromMicros(int64_t us, AVRational tb) { return av_rescale_q(us, AV_TIME_BASE_Q, tb); }

}  // namespace av
