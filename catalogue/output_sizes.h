// How big each format's output grows beyond its streams' own bit rates: the
// data the size estimate of a queue entry (queue/size_estimate.h) needs
// besides the entry's settings. One row per format; a format without a row is
// estimated from its bit rates alone and marked rough. Pure data; no Qt.
//
// extraBytesPerSecond and extraBytes were measured once per format from real
// outputs of the engine (bench/output_sizes.sh: a 320x240 25 fps clip with
// pink-noise stereo sound, converted at the format's default choices, 10 s and
// 20 s long): what the file holds beyond duration x (video + audio bit rate),
// that is the container's headers, index and packet framing and the
// encoder's habitual excess over its nominal rate.
#pragma once

#include <cstdint>

namespace catalogue {

enum class SoundSize {
  BitRate,   // the entry's audio bit rate
  Pcm16,     // uncompressed 16-bit samples: sample rate x channels x 16
  Lossless,  // compressed without loss: depends on the sound, roughly half of Pcm16
  Variable,  // the bit rate is a target the encoder follows loosely
};

struct OutputSizeModel {
  int formatCode;
  SoundSize sound;
  int32_t extraBytesPerSecond;
  int32_t extraBytes;
  // The rates the engine uses when the entry leaves them to it (-1000: the
  // disc formats); 0 when it has none of its own.
  int32_t videoBitRate;
  int32_t audioBitRate;
};

// nullptr for a format without a row.
const OutputSizeModel* OutputSizeModelFor(int formatCode);

}  // namespace catalogue
