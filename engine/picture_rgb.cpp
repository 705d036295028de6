/*
 * Turns decoded frames into tightly packed 24-bit RGB, works out the size a picture takes in a
 * drawing area, and flips or turns an RGB picture. FitPicture gives the size that ToRgb scales to;
 * Orient then works on ToRgb's output.
 */
#include "engine/picture_rgb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
}

void FitPicture(int width, int height, AVRational sar, int areaW, int areaH, int& outW, int& outH) {
  // A missing or invalid sample aspect counts as square pixels; for example, 720 wide at 16/15
  // shows 768 wide.
  const double aspect = (sar.num > 0 && sar.den > 0) ? av_q2d(sar) : 1.0;
  const double displayW = width * aspect;
  if (areaW <= 0 || areaH <= 0) {
    outW = std::max(1, static_cast<int>(std::lround(displayW)));
    outH = std::max(1, height);
    return;
  }
  // The tighter side sets the scale: 768x576 into 400x400 scales by 0.52 and gives 400x300.
  const double scale = std::min(areaW / displayW, static_cast<double>(areaH) / height);
  outW = std::clamp(static_cast<int>(std::lround(displayW * scale)), 1, areaW);
  outH = std::clamp(static_cast<int>(std::lround(height * scale)), 1, areaH);
}

TVideoFrame ToRgb(const AVFrame& frame, int outW, int outH, av::SwsPtr& cache) {
  TVideoFrame out;
  if (frame.width <= 0 || frame.height <= 0 || outW <= 0 || outH <= 0) return out;
  // The cached scaler is handed over because this call may free it and return another; cache owns
  // the result again, or null on failure.
  SwsContext* sws = sws_getCachedContext(cache.release(), frame.width, frame.height,
                                         static_cast<AVPixelFormat>(frame.format), outW, outH,
                                         AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  cache.reset(sws);
  if (!sws) return out;
  // swscale writes faster into aligned rows; the packed copy follows.
  uint8_t* data[4] = {};
  int lines[4] = {};
  if (av_image_alloc(data, lines, outW, outH, AV_PIX_FMT_RGB24, 32) < 0) return out;
  // The frame is filled only when every output row was written; otherwise Width stays 0.
  if (sws_scale(sws, frame.data, frame.linesize, 0, frame.height, data, lines) == outH) {
    out.Width = outW;
    out.Height = outH;
    out.Rgb.resize(static_cast<size_t>(outW) * outH * 3);
    const size_t row = static_cast<size_t>(outW) * 3;
    // Each row is copied on its own to drop the padding of the 32-byte aligned rows.
    for (int y = 0; y < outH; ++y) std::memcpy(out.Rgb.data() + y * row, data[0] + y * lines[0], row);
  }
  av_freep(&data[0]);
  return out;
}

TVideoFrame Orient(TVideoFrame in, const TOrientation& o) {
  if (o.Upright() || in.Width <= 0) return in;
  const int w = in.Width, h = in.Height;
  TVideoFrame out;
  out.Width = o.SidesSwapped() ? h : w;
  out.Height = o.SidesSwapped() ? w : h;
  out.Rgb.resize(in.Rgb.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int fx = o.hflip ? w - 1 - x : x, fy = o.vflip ? h - 1 - y : y;
      int tx = fx, ty = fy;  // where the pixel lands after the clockwise turns
      // A quarter turn on a 4x2 picture sends pixel (0,0) to (1,0) of the 2x4 result.
      if (o.turns == 1) tx = h - 1 - fy, ty = fx;
      if (o.turns == 2) tx = w - 1 - fx, ty = h - 1 - fy;
      if (o.turns == 3) tx = fy, ty = w - 1 - fx;
      std::memcpy(&out.Rgb[(static_cast<size_t>(ty) * out.Width + tx) * 3],
                  &in.Rgb[(static_cast<size_t>(y) * w + x) * 3], 3);
    }
  }
  return out;
}
