// A picture as the player hands it out: 24-bit RGB, rows packed.
#pragma once

#include <cstdint>
#include <vector>

// Rgb holds Width * Height * 3 bytes, R G B per pixel, no padding between
// rows. Width 0 = no picture.
struct TVideoFrame {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;
  int64_t Pts = -1;  // the picture's time, microseconds from the file start; -1 unknown
};
