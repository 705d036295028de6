/*
 * Holds one preset for each disc target and norm, and makes the choices around them. DiscPreset
 * picks the entry. NearestDiscSize and NearestDiscAspect snap a requested size or aspect to one
 * the preset lists. IsNtsc picks PAL or NTSC from an explicit norm, then the output frame rate,
 * then the input's video frame rates, and finally a default.
 */
#include "engine/disc_presets.h"

#include <cmath>
#include <cstdlib>

namespace {

// PAL first, NTSC second, per target (the settings of the ffmpeg tool's
// -target option).
const std::vector<AVRational> kStandardAndWide = {{4, 3}, {16, 9}};

// Rows are VCD, SVCD and DVD in that order; column 0 is PAL and column 1 is NTSC, which is the
// order DiscPreset indexes them by.
const TDiscPreset kPresets[3][2] = {
    {  // VCD
        {"mpeg1video", "mp2", "vcd", 352, 288, {25, 1}, 15, 1150000, 1150000, 1150000, 327680, {},
         224000, 44100, 2, true, 2324, 1411200, 0.44, {4, 3}, {{352, 288}}, kStandardAndWide},
        {"mpeg1video", "mp2", "vcd", 352, 240, {30000, 1001}, 18, 1150000, 1150000, 1150000, 327680, {},
         224000, 44100, 2, true, 2324, 1411200, 0.44, {4, 3}, {{352, 240}}, kStandardAndWide},
    },
    {  // SVCD
        {"mpeg2video", "mp2", "svcd", 480, 576, {25, 1}, 15, 2040000, 2516000, 0, 1835008,
         {{"scan_offset", "1"}}, 224000, 44100, 2, false, 2324, 0, 0, {4, 3}, {{480, 576}}, kStandardAndWide},
        {"mpeg2video", "mp2", "svcd", 480, 480, {30000, 1001}, 18, 2040000, 2516000, 0, 1835008,
         {{"scan_offset", "1"}}, 224000, 44100, 2, false, 2324, 0, 0, {4, 3}, {{480, 480}}, kStandardAndWide},
    },
    {  // DVD
        {"mpeg2video", "ac3", "dvd", 720, 576, {25, 1}, 15, 6000000, 9000000, 0, 1835008, {}, 448000,
         48000, 2, false, 2048, 10080000, 0, {16, 9}, {{720, 576}, {704, 576}, {352, 576}, {352, 288}},
         kStandardAndWide},
        {"mpeg2video", "ac3", "dvd", 720, 480, {30000, 1001}, 18, 6000000, 9000000, 0, 1835008, {},
         448000, 48000, 2, false, 2048, 10080000, 0, {16, 9}, {{720, 480}, {704, 480}, {352, 480}, {352, 240}},
         kStandardAndWide},
    },
};

// 1 = NTSC, 0 = PAL, -1 = the rate tells neither.
int NormOfRate(double fps) {
  // A rate within 0.01 of 25 is PAL. A rate near 30000/1001 or 24000/1001 is NTSC. For example, 30
  // fps is about 0.03 from 29.97, so it names neither.
  if (std::fabs(fps - 25.0) < 0.01) return 0;
  if (std::fabs(fps - 30000.0 / 1001) < 0.01 || std::fabs(fps - 24000.0 / 1001) < 0.01) return 1;
  return -1;
}

}  // namespace

const TDiscPreset* DiscPreset(TOptionTargetType target, bool ntsc) {
  switch (target) {
    // The ntsc bool is the column index itself: false gives 0 (PAL), true gives 1 (NTSC).
    case TOptionTargetType::ttVCD: return &kPresets[0][ntsc];
    case TOptionTargetType::ttSVCD: return &kPresets[1][ntsc];
    case TOptionTargetType::ttDVD: return &kPresets[2][ntsc];
    case TOptionTargetType::ttIgnore: break;
  }
  return nullptr;
}

std::pair<int, int> NearestDiscSize(const TDiscPreset& preset, int width, int height) {
  // Ties keep the earlier entry. For DVD PAL and 700x560, 720x576 is 36 away and 704x576 is 20
  // away, so 704x576 is chosen.
  std::pair<int, int> best = preset.sizes.front();
  for (const auto& size : preset.sizes)
    if (std::abs(size.first - width) + std::abs(size.second - height) <
        std::abs(best.first - width) + std::abs(best.second - height))
      best = size;
  return best;
}

AVRational NearestDiscAspect(const TDiscPreset& preset, AVRational aspect) {
  // Aspects are compared as doubles. An aspect of 1.5 is about 0.17 from 4:3 and 0.28 from 16:9,
  // so 4:3 is chosen.
  AVRational best = preset.aspects.front();
  for (const AVRational a : preset.aspects)
    if (std::fabs(av_q2d(a) - av_q2d(aspect)) < std::fabs(av_q2d(best) - av_q2d(aspect))) best = a;
  return best;
}

bool IsNtsc(TOptionNormType norm, TOptionNormDefault normDefault, AVRational outputRate,
            const TFileStreamInfo& input) {
  if (norm == TOptionNormType::ntPAL) return false;
  if (norm == TOptionNormType::ntNTSC) return true;
  // A rate with a non-positive part counts as not given. A rate that names neither norm falls
  // through to the input streams.
  if (outputRate.num > 0 && outputRate.den > 0) {
    const int n = NormOfRate(av_q2d(outputRate));
    if (n >= 0) return n == 1;
  }
  // The first video stream whose rate names a norm decides; attached pictures are skipped.
  for (const TStreamInfo& s : input.Streams) {
    if (s.Kind != "video" || s.AttachedPicture) continue;
    const int n = NormOfRate(s.FrameRate);
    if (n >= 0) return n == 1;
  }
  return normDefault == TOptionNormDefault::ntNTSC;
}
