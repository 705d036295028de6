// The working fields: the settings of the format currently chosen, from which
// a file's queue entry and records are built when it is added. The profile of
// a format fills them; the six choice lists then override six of them. Which
// field a profile value, a choice, a queue column and an engine record field
// belong to is described once, by the queue's table of per-file settings
// (queue/entry_fields.h); this header only holds the fields and how a choice
// list's shown text reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/choice_lists.h"

namespace catalogue {

// Value conventions of the working fields, and of the queue columns that keep
// them as text.
inline constexpr std::string_view kKeepSource = "";  // keep the source's value / let the engine choose
inline constexpr std::string_view kAuto = "AUTO";    // let the engine choose (audio encoder, sample rate)
inline constexpr int32_t kNotSet = -1;
inline constexpr int32_t kLeftToEngine = -1000;     // "无视频" and the disc formats
inline constexpr int32_t kLeftToEngineToo = -2000;  // accepted as -1000, never produced

// Words of the lists of today's formats: the constant-quality item of a video
// bit-rate list names its level ("恒定质量 (CRF 28)"), lossless sound has no
// bit rate, and a sample rate may be kept.
inline constexpr std::string_view kConstantQuality = "恒定质量";
inline constexpr std::string_view kLossless = "无损压缩";
inline constexpr std::string_view kKeepSampleRate = "保持原采样率";

struct WorkingFields {
  std::string Video_AddFileName;  // not reset
  std::string Video_OutPutFileName;
  std::string Video_FileExt;
  std::string Video_VideoCodec;
  std::string Video_AudioCodec;  // "AUTO" = the container's default
  std::string Video_VideoTag;
  std::string Video_AudioChannels;
  std::string Video_AudioSampleRate;  // "AUTO" or empty = as the source
  std::string Video_FrameSize;        // "320*240"; empty = as the source
  std::string Video_FrameRate;
  std::string Video_FrameAspectRatio;
  std::string Video_VideoFilters;
  std::string Video_FileFormat;
  std::string Video_TargetType;  // "vcd", "svcd", "dvd" or empty
  std::string Video_NormType;    // "PAL", "NTSC" or empty
  std::string Video_AudioVolume = "256";
  int32_t Video_VideoBitrate = kNotSet;  // or kLeftToEngine
  int32_t Video_AudioBitrate = kNotSet;  // or kLeftToEngine (kLeftToEngineToo)
  int32_t Video_VideoQuality = kNotSet;  // constant-quality level (CRF) of the video encoder
  std::string Video_ExtOptions;          // extra engine options, "name=value" separated by ";"
  bool Video_DisableVideo = false;

  // Every field back to its reset value, except Video_AddFileName.
  void Reset();
};

// The value a choice list's shown text stands for, as text for the queue
// column ("1280*720", "", "816000", "7400", "44100", "16:9").
std::string ChoiceValue(ChoiceKind kind, std::string_view shownText);

// "816 kbps" -> 816000, "7.4 kbps" -> 7400, "无视频", "无损压缩" and a
// constant-quality item -> kLeftToEngine (no bit rate: the encoder's own).
int32_t BitrateFromText(std::string_view shownText);

// The level a video bit-rate item asks for: "恒定质量 (CRF 28)" -> "28"; any
// other item -> kNotSet, as text for the queue column.
std::string QualityValue(std::string_view shownText);

}  // namespace catalogue
