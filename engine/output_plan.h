// What a task's output record asks for, checked and resolved against its
// input: the container, the encoders, the picture and sound settings, the
// disc preset merged in. Built when the output is set (so that a bad record is
// refused at once, with a clear text) and then owned by the task.
//
// Values that depend on the decoded pictures and sound (the source's size,
// rate and channels) stay 0 here and are settled when the conversion runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/av_helpers.h"
#include "engine/options.h"
#include "engine/stream_info.h"

struct TVideoPlan {
  bool enabled = false;
  const AVCodec* codec = nullptr;
  int width = 0, height = 0;     // 0 = as the source (aligned to the encoder)
  AVRational frameRate{0, 1};    // 0 = as the source
  AVRational aspect{0, 1};       // display aspect; 0 = as the source
  int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
  std::string filters;           // the caller's filter chain
  int64_t bitRate = 0, maxRate = 0, minRate = 0, bufSize = 0, tolerance = 0;
  int quality = -1;              // constant-quality level (in options), -1 = rate control by bit rate
  int gop = 0;
  av::OptionList options;        // presets and extra options, in order
  uint32_t tag = 0;
  std::string language;
  int syncMethod = -1;           // -1 auto (constant rate), 0 passthrough, 1 constant, 2 variable
  int maxPacketBytes = 0;        // the container's limit on one picture, 0 = none
};

struct TAudioPlan {
  bool enabled = false;
  const AVCodec* codec = nullptr;
  int sampleRate = 0;            // 0 = as the source (nearest the encoder takes)
  int minSampleRate = 0;         // the container's floor for this codec
  int channels = 0;              // 0 = as the source
  int minChannels = 0;           // disc targets raise mono
  int64_t bitRate = 0, tolerance = 0;
  double volume = 1.0;
  av::OptionList options;
  uint32_t tag = 0;
  std::string language;
  int syncMethod = 0;            // > 0: aresample's async samples per second
};

struct TOutputPlan {
  std::string path;
  const AVOutputFormat* format = nullptr;
  TVideoPlan video;
  TAudioPlan audio;
  bool subtitles = false;        // copy the input's subtitles the container takes
  std::string subtitleLanguage;
  av::OptionList muxOptions;
  int64_t maxDelay = -1;         // microseconds, -1 = not set
  int64_t start = 0;             // microseconds skipped at the start of the input
  int64_t length = 0;            // microseconds to convert, 0 = to the end
  bool copyTimestamps = false;
  av::OptionList metadata;       // written on the output
  std::vector<std::string> notes;  // choices the plan had to change, for the log
};

// Builds the plan of output o for an input described by input (opened from
// inputPath) written to outputPath. False with *error set to the reason.
bool BuildOutputPlan(const TOutputOptions& o, const TFileStreamInfo& input, const std::string& inputPath,
                     const std::string& outputPath, TOutputPlan* plan, std::string* error);

// True when the file name of path fits its folder's limit (and the whole
// path the system's): an output that could never be moved into place is
// refused before any work is done.
bool NameFits(const std::string& path);

// True when both paths name the same file (or would, once written).
bool SameFile(const std::string& a, const std::string& b);

// The encoder for a name of the catalogue: "libfaac" is FFmpeg's native AAC.
const AVCodec* FindEncoder(const std::string& name);
