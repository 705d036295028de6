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
};

// nullptr for ttIgnore.
const TDiscPreset* DiscPreset(TOptionTargetType target, bool ntsc);

// The norm of a disc target: an explicit norm wins; with ntAuto, the output
// frame rate when one is given, else the frame rates of the input's video
// streams (25 = PAL, 29.97 and 23.976 = NTSC), else normDefault.
bool IsNtsc(TOptionNormType norm, TOptionNormDefault normDefault, AVRational outputRate,
            const TFileStreamInfo& input);
