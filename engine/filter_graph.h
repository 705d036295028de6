// The filter graph between a decoder and an encoder: one buffer source, the
// chain of filters a conversion needs, one buffer sink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/av_helpers.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

// What the decoder delivers.
struct TVideoInput {
  int width = 0, height = 0;
  AVPixelFormat format = AV_PIX_FMT_NONE;
  AVRational sampleAspect{0, 1};
  AVRational timeBase{1, 25};
};
struct TAudioInput {
  int sampleRate = 0;
  AVSampleFormat format = AV_SAMPLE_FMT_NONE;
  AVChannelLayout layout{};
  AVRational timeBase{1, 44100};
};

// What the encoder gets. Times are in output microseconds.
struct TVideoChain {
  int64_t trimStartUs = INT64_MIN;  // INT64_MIN = no trimming at the start
  int64_t trimEndUs = INT64_MAX;    // INT64_MAX = no trimming at the end
  std::string orientation;  // filters that stand the picture upright, first
  int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
  std::string userFilters;
  AVRational frameRate{0, 1};       // constant rate output; 0 = pictures as they come
  int width = 0, height = 0;        // 0 = the size reached, rounded down to alignment
  int alignment = 1;
  int maxWidth = 0, maxHeight = 0;  // with width 0: the most the encoder takes (0 = any)
  std::vector<AVPixelFormat> formats;  // empty = any
};
struct TAudioChain {
  int64_t trimStartUs = INT64_MIN;
  int64_t trimEndUs = INT64_MAX;
  double volume = 1.0;
  int async = 1;  // aresample's async: gaps and overlaps of the input are mended
  int sampleRate = 0;
  AVChannelLayout layout{};
  std::vector<AVSampleFormat> formats;  // empty = any
};

// One filter graph; worker thread only.
class TFilterGraph {
 public:
  bool ConfigureVideo(const TVideoInput& in, const TVideoChain& chain, std::string* error);
  bool ConfigureAudio(const TAudioInput& in, const TAudioChain& chain, std::string* error);
  bool Configured() const { return sink_ != nullptr; }
  // Threads of the filters that can use several (0 = as the machine has).
  void SetThreads(int threads) { threads_ = threads; }
  void Reset();

  // Hands a frame (its references are taken over). AVERROR_EOF: the graph
  // wants no more (its trim end is reached).
  int Push(AVFrame* frame);
  // The end of the input, at endPts (the end of the last frame, in the
  // source's time base), so that rate filters give the last frame its time.
  int Close(int64_t endPts);
  // 0 with a frame, AVERROR(EAGAIN) when more input is needed, AVERROR_EOF.
  int Pull(AVFrame* frame);

  // The sink's settled output.
  int Width() const;
  int Height() const;
  int Format() const;
  AVRational SampleAspect() const;
  AVRational TimeBase() const;
  AVRational FrameRate() const;
  int SampleRate() const;
  AVChannelLayout Layout() const;  // caller uninits

 private:
  bool Build(const char* sourceName, const std::string& sourceArgs, const char* sinkName,
             const std::string& chain, std::string* error);

  av::FilterGraphPtr graph_;
  int threads_ = 1;
  AVFilterContext* source_ = nullptr;
  AVFilterContext* sink_ = nullptr;
};

// The channel layout FFmpeg would assume for a layout of unknown order.
AVChannelLayout UsableLayout(const AVChannelLayout& layout);
