// The real-time preview of a running conversion: now and then, the picture
// just converted as 24-bit RGB for the host.
#pragma once

#include <chrono>

#include "engine/av_helpers.h"
#include "engine/reports.h"

class TPreviewGrabber {
 public:
  // True when a picture is wanted now (a few a second at the most).
  bool Due(std::chrono::steady_clock::time_point now) const;
  // Converts frame to RGB; false when it cannot.
  bool Grab(const AVFrame* frame, int taskIndex, TPreviewFrame* out, std::chrono::steady_clock::time_point now);

 private:
  av::SwsPtr sws_;
  std::chrono::steady_clock::time_point last_{};
};
