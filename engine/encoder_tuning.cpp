#include "engine/encoder_tuning.h"

#include <cstdlib>
#include <string_view>

namespace {

// Speeds measured with the ffmpeg tool on 10 s of 720p at 30 fps, CPU time of
// both cores together (real time needs less than 20 s): x265 "fast" 19 s,
// "faster" 16 s, "veryfast" 13 s; SVT-AV1 preset 8 28 s, 10 13 s, 12 7 s;
// libvpx-vp9 "good" at cpu-used 4 19 s, "realtime" at cpu-used 6 4 s. Each
// row takes the first setting with a margin for content harder than a test
// pattern.
const TEncoderTuning kTunings[] = {
    {"libx264", {}, "crf", 0, 51},
    {"libx265", {{"preset", "faster"}, {"x265-params", "log-level=error"}}, "crf", 0, 51},
    // The wrapper takes crf 0 for "not set".
    {"libsvtav1", {{"preset", "10"}}, "crf", 1, 63},
    // Row multithreading lets two cores share one tile column of a small picture.
    {"libvpx-vp9", {{"deadline", "realtime"}, {"cpu-used", "6"}, {"row-mt", "1"}}, "crf", 0, 63},
};

}  // namespace

const TEncoderTuning* TuningOf(const AVCodec* codec) {
  if (!codec) return nullptr;
  for (const TEncoderTuning& t : kTunings)
    if (std::string_view(t.encoder) == codec->name) return &t;
  return nullptr;
}

av::OptionList SpeedOptions(const AVCodec* codec) {
  const TEncoderTuning* t = TuningOf(codec);
  return t ? t->speed : av::OptionList{};
}

bool QualityOption(const AVCodec* codec, int quality, std::pair<std::string, std::string>* option,
                   std::string* error) {
  const TEncoderTuning* t = TuningOf(codec);
  if (!t || !t->qualityOption) {
    *error = std::string("The ") + codec->name + " encoder has no constant-quality mode: choose a bit rate";
    return false;
  }
  if (quality < t->qualityMin || quality > t->qualityMax) {
    *error = "Quality level " + std::to_string(quality) + " is outside the range " + std::to_string(t->qualityMin) +
             " to " + std::to_string(t->qualityMax) + " of the " + codec->name + " encoder";
    return false;
  }
  *option = {t->qualityOption, std::to_string(quality)};
  return true;
}

uint32_t DefaultVideoTag(const AVCodec* codec, const AVOutputFormat* format) {
  if (!codec || !format || codec->id != AV_CODEC_ID_HEVC) return 0;
  const std::string_view name = format->name;
  return name == "mp4" || name == "mov" || name == "ipod" ? MKTAG('h', 'v', 'c', '1') : 0;
}

void QuietEncoderLibraries() {
  // SVT-AV1 reads its level once, when its first encoder opens: 2 = warnings.
  setenv("SVT_LOG", "2", 0);
}
