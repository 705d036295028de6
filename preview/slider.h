// The preview slider: one step per pixel of its length, mapped onto the
// file's duration.
#pragma once

#include <cstdint>

namespace preview {

// The slider value for a playback position: maxValue × pts / duration in 64
// bits, truncated; -1 (leave the slider alone) when the position or the
// duration is not known.
int SliderValueAt(int64_t pts, int64_t duration, int maxValue);

// The position to seek to when the slider is let go at value.
int64_t SeekTargetFor(int value, int maxValue, int64_t duration);

}  // namespace preview
