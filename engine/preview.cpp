/*
 * Throttles and converts preview pictures. Due is true once 250 ms have passed since the last
 * grab, and Grab converts a frame at its own size to packed RGB24 with a cached scaler.
 */
#include "engine/preview.h"

namespace {
constexpr auto kPreviewInterval = std::chrono::milliseconds(250);
}

bool TPreviewGrabber::Due(std::chrono::steady_clock::time_point now) const { return now - last_ >= kPreviewInterval; }

bool TPreviewGrabber::Grab(const AVFrame* frame, int taskIndex, TPreviewFrame* out,
                           std::chrono::steady_clock::time_point now) {
  // Stamped before anything can fail, so a frame that cannot be converted still starts a new
  // interval.
  last_ = now;
  const int w = frame->width, h = frame->height;
  sws_.reset(sws_getCachedContext(sws_.release(), w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                  AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!sws_ || w <= 0 || h <= 0) return false;
  out->TaskIndex = taskIndex;
  out->Width = w;
  out->Height = h;
  out->Rgb.assign(size_t(w) * h * 3, 0);
  uint8_t* dst[4] = {out->Rgb.data(), nullptr, nullptr, nullptr};
  const int stride[4] = {w * 3, 0, 0, 0};
  return sws_scale(sws_.get(), frame->data, frame->linesize, 0, h, dst, stride) == h;
}
