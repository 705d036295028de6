#include "engine/orientation.h"

#include <cmath>

extern "C" {
#include <libavutil/display.h>
}

TOrientation StreamOrientation(const AVStream* stream) {
  TOrientation o;
  size_t size = 0;
  const auto* m = reinterpret_cast<const int32_t*>(
      av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
  if (!m || size < 9 * sizeof(int32_t)) return o;
  // The matrix turns counter-clockwise; the picture needs the opposite turn.
  const double angle = av_display_rotation_get(m);
  if (std::isnan(angle)) return o;
  const long clockwise = std::lround(-angle);
  if (clockwise % 90 != 0) return o;
  const int turns = static_cast<int>(((clockwise / 90) % 4 + 4) % 4);
  // A matrix that also mirrors: m[0] and m[4] are the x and y scales (signs
  // of the upright picture's axes), m[3] the shear that tells a mirrored
  // quarter turn from a plain one.
  switch (turns) {
    case 0: o.vflip = m[4] < 0; break;
    case 1: o.turns = 1; o.vflip = m[3] > 0; break;
    case 2: o.hflip = m[0] < 0; o.vflip = m[4] < 0; break;
    case 3: o.turns = 3; o.vflip = m[3] < 0; break;
  }
  return o;
}

std::string OrientationFilters(const TOrientation& o) {
  std::string chain;
  auto add = [&](const char* f) { chain += (chain.empty() ? "" : ",") + std::string(f); };
  if (o.hflip) add("hflip");
  if (o.vflip) add("vflip");
  if (o.turns == 1) add("transpose=clock");
  if (o.turns == 2) add("hflip,vflip");
  if (o.turns == 3) add("transpose=cclock");
  return chain;
}
