/*
 * Maps playback positions to slider steps and back by proportion, multiplying in 64 bits before
 * dividing so the truncation comes last.
 */
#include "preview/slider.h"

namespace preview {

int SliderValueAt(int64_t pts, int64_t duration, int maxValue) {
  if (pts < 0 || duration <= 0) return -1;
  return static_cast<int>(static_cast<int64_t>(maxValue) * pts / duration);
}

int64_t SeekTargetFor(int value, int maxValue, int64_t duration) {
  if (maxValue <= 0) return 0;
  return duration * value / maxValue;
}

}  // namespace preview
