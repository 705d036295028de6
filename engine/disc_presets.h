// The VCD, SVCD and DVD targets: the settings a disc player expects, for
// PAL and for NTSC, and the choice of the norm.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/av_helpers.h"
#include "engine/options.h"
#include "engine/stream_info.h"

struct TDiscPreset {
  const char* videoCodec;
  const char* audioCodec;
  const char* container;
  int width, height;
  AVRational frameRate;
  int gop;
  int64_t videoBitRate, maxRate, minRate, bufSize;
  av::OptionList videoOptions;  // for the preset's own video encoder only
  int64_t audioBitRate;
  int sampleRate;
  int channels;        // at least this many (mono is raised)
  bool fixedChannels;  // exactly this many
  int packetSize;
  int64_t muxRate;     // bit/s, 0 = not set
  double preload;      // seconds, 0 = not set
  AVRational aspect;   // display aspect assumed when none is given
  // What the disc's players take: the picture sizes of the norm (the first
  // is the preset's own) and the display aspects; any other choice is taken
  // as the nearest of these. The sample rate and the frame rate above are
  // the only ones they take.
  std::vector<std::pair<int, int>> sizes;
  std::vector<AVRational> aspects;
};

// nullptr for ttIgnore.
const TDiscPreset* DiscPreset(TOptionTargetType target, bool ntsc);

// The size of preset.sizes nearest to width x height (by the sum of the
// differences of width and height).
std::pair<int, int> NearestDiscSize(const TDiscPreset& preset, int width, int height);
// The aspect of preset.aspects nearest to aspect.
AVRational NearestDiscAspect(const TDiscPreset& preset, AVRational aspect);

// The norm of a disc target: an explicit norm wins; with ntAuto, the output
// frame rate when one is given, else the frame rates of the input's video
// streams (25 = PAL, 29.97 and 23.976 = NTSC), else normDefault.
bool IsNtsc(TOptionNormType norm, TOptionNormDefault normDefault, AVRational outputRate,
            const TFileStreamInfo& input);
