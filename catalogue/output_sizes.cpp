/*
 * Keeps one size-model row per format code and finds a row by linear search. The rows cover the 51
 * formats of groups 0, 1, 3, 10 and 29; group 6's codes 600 to 607 have none. Only codes 11, 12
 * and 13 carry nonzero engine bit rates. The Pcm16, Lossless and Variable rows (102, 108, 110,
 * 105) have zero extra bytes per second.
 */
#include "catalogue/output_sizes.h"

#include <algorithm>
#include <iterator>

namespace catalogue {
namespace {

using S = SoundSize;

// format code, sound, extra bytes per second, extra bytes, video and audio
// bit rates of the engine's own (disc formats). Lossless and variable sound
// carry no measured extra: their size depends on the sound itself.
constexpr OutputSizeModel kModels[] = {
    {0, S::BitRate, -385, 150032, 0, 0},
    {1, S::BitRate, -1351, 144750, 0, 0},
    {2, S::BitRate, -131, 142632, 0, 0},
    {3, S::BitRate, -4695, 114205, 0, 0},
    {4, S::BitRate, 4865, 68248, 0, 0},
    {5, S::BitRate, -456, 141171, 0, 0},
    {6, S::BitRate, -1469, 135168, 0, 0},
    {7, S::BitRate, -1264, 131072, 0, 0},
    {8, S::BitRate, 1686, 144901, 0, 0},
    {9, S::BitRate, 879, 64630, 0, 0},
    {10, S::BitRate, 846, 151295, 0, 0},
    {11, S::BitRate, 6646, 143360, 6000000, 448000},
    {12, S::BitRate, -660, 209160, 2040000, 224000},
    {13, S::BitRate, 92300, 58100, 1150000, 224000},
    {14, S::BitRate, -676, 141346, 0, 0},
    {100, S::BitRate, 8, 880, 0, 0},
    {101, S::BitRate, 1280, 544, 0, 0},
    {102, S::Pcm16, 0, 78, 0, 0},
    {103, S::BitRate, 348, 323, 0, 0},
    {104, S::BitRate, 166, 1394, 0, 0},
    {105, S::Variable, 0, 0, 0, 0},
    {106, S::BitRate, 339, 767, 0, 0},
    {107, S::BitRate, -6, 556, 0, 0},
    {108, S::Pcm16, 0, 54, 0, 0},
    {109, S::BitRate, 8, 0, 0, 0},
    {110, S::Lossless, 0, 0, 0, 0},
    {111, S::BitRate, 213, 1033, 0, 0},
    {112, S::BitRate, 75, 26, 0, 0},
    {300, S::BitRate, -8148, 176839, 0, 0},
    {301, S::BitRate, 4112, 72364, 0, 0},
    {302, S::BitRate, 4092, 67494, 0, 0},
    {303, S::BitRate, 1188, 409343, 0, 0},
    {304, S::BitRate, -970, 158691, 0, 0},
    {305, S::BitRate, -9942, 287384, 0, 0},
    {306, S::BitRate, 22181, 266226, 0, 0},
    {307, S::BitRate, -1072, 149685, 0, 0},
    {308, S::BitRate, 1188, 409343, 0, 0},
    {309, S::BitRate, -9942, 287384, 0, 0},
    {310, S::BitRate, 22181, 266226, 0, 0},
    {311, S::BitRate, 5287, 147861, 0, 0},
    {312, S::BitRate, 4092, 67494, 0, 0},
    {313, S::BitRate, 5329, 117005, 0, 0},
    {1000, S::BitRate, -1251, 141641, 0, 0},
    {1001, S::BitRate, -1054, 132639, 0, 0},
    {1002, S::BitRate, -11685, 241967, 0, 0},
    {1003, S::BitRate, -12417, 249952, 0, 0},
    {1004, S::BitRate, -12535, 249722, 0, 0},
    {2900, S::BitRate, 19, 1197, 0, 0},
    {2901, S::BitRate, 6, 985, 0, 0},
    {2902, S::BitRate, 8, 880, 0, 0},
    {2903, S::BitRate, 8, 880, 0, 0},
};

}  // namespace

// Returns the first row whose code matches, as a pointer into the static table. The result is null
// when none matches, as for 600.
const OutputSizeModel* OutputSizeModelFor(int formatCode) {
  const auto it = std::find_if(std::begin(kModels), std::end(kModels),
                               [&](const OutputSizeModel& m) { return m.formatCode == formatCode; });
  return it == std::end(kModels) ? nullptr : it;
}

}  // namespace catalogue
