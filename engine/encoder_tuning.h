// What the engine tells the encoders of today's formats beyond the record:
// the speed settings that keep a 720p conversion faster than real time on a
// two-core machine (the encoders' own defaults are two to four times slower:
// x265 "medium", SVT-AV1's preset, libvpx-vp9's "good" deadline), the option
// and range of each encoder's constant-quality mode, and the stream tag that
// players expect. One row per encoder; the measured speeds are in
// bench/README.md. Pure data and lookups; any thread.
#pragma once

#include <cstdint>

#include "engine/av_helpers.h"

struct TEncoderTuning {
  const char* encoder;        // FFmpeg's encoder name
  av::OptionList speed;       // given when the record names no preset
  const char* qualityOption;  // the constant-quality option, nullptr = none
  int qualityMin, qualityMax; // the levels it takes
};

// The row of an encoder; nullptr for one the engine leaves at its defaults.
const TEncoderTuning* TuningOf(const AVCodec* codec);

// The speed options of an encoder (empty when it has no row).
av::OptionList SpeedOptions(const AVCodec* codec);

// The constant-quality option for level `quality`, checked against the
// encoder: false with *error set when the encoder has no such mode or the
// level lies outside its range.
bool QualityOption(const AVCodec* codec, int quality, std::pair<std::string, std::string>* option,
                   std::string* error);

// The tag a video stream gets in a container when the record names none:
// H.265 in MP4 and QuickTime files is "hvc1" (parameter sets in the header
// only), the form Apple's players and the browsers require; 0 leaves the
// muxer's own choice.
uint32_t DefaultVideoTag(const AVCodec* codec, const AVOutputFormat* format);

// Keeps encoder libraries that write to the standard error stream on their
// own (SVT-AV1's banner) to warnings, unless the user set their level. Call
// before the first encoder opens, while no other thread reads the
// environment (the engine does when it is made).
void QuietEncoderLibraries();
