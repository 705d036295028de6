// How a video stream's pictures must be turned to stand upright. Phones film
// with the sensor sideways and store the turn as a display matrix beside the
// pictures; players and the ffmpeg tool apply it, and so do the conversion
// and the preview.
#pragma once

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

// Flips first, then quarter turns clockwise.
struct TOrientation {
  bool hflip = false;
  bool vflip = false;
  int turns = 0;  // 0..3
  bool Upright() const { return !hflip && !vflip && turns == 0; }
  bool SidesSwapped() const { return turns % 2 == 1; }
};

// From the stream's display matrix; upright without one, or for an angle
// that is no multiple of 90 degrees.
TOrientation StreamOrientation(const AVStream* stream);

// The filter chain that carries it out ("transpose=clock", "hflip,vflip",
// ...); empty when upright.
std::string OrientationFilters(const TOrientation& orientation);
