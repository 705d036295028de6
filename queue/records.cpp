/*
 * Fills an entry's engine output record, first from the catalogue's working fields when a file is
 * added and again from the entry's row columns before a batch. Both paths share the codec and
 * preset rule, the text-to-enum mappings and a number reader that ignores any text that is not
 * wholly a number. A field whose text is empty, or holds a value such as "AUTO", -1000 or -2000,
 * keeps what the record already had.
 */
#include "queue/records.h"

#include <charconv>

namespace queue {

namespace {

// Working fields hold numbers as text; a text that is not a whole number
// leaves the record's value as it was.
void SetNumber(int32_t& field, const std::string& text) {
  // The whole text must be consumed: "128000" sets the field, while "128k", " 128" or "" leave it
  // untouched.
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec == std::errc() && ptr == end) field = value;
}

}  // namespace

void ApplyVideoCodecRule(TOutputOptions& out, std::string_view codec) {
  if (codec.empty()) return;
  out.VideoCodec = codec;
  // The preset follows the codec on every call, so switching from libx264 to any other codec also
  // drops the x264 preset.
  out.VideoPreset = codec == "libx264" ? "libx264-default" : "";
}

TOptionTargetType TargetTypeFromText(std::string_view text) {
  if (text == "vcd") return TOptionTargetType::ttVCD;
  if (text == "svcd") return TOptionTargetType::ttSVCD;
  if (text == "dvd") return TOptionTargetType::ttDVD;
  return TOptionTargetType::ttIgnore;
}

TOptionNormType NormTypeFromText(std::string_view text) {
  if (text == "PAL") return TOptionNormType::ntPAL;
  if (text == "NTSC") return TOptionNormType::ntNTSC;
  return TOptionNormType::ntAuto;
}

TOutputOptions OutputOptionsFromWorkingFields(const catalogue::WorkingFields& w) {
  // Starts from the engine's initial record, so every field skipped below keeps that default.
  TOutputOptions o = InitOutputOptions();
  ApplyVideoCodecRule(o, w.Video_VideoCodec);
  if (!w.Video_AudioCodec.empty() && w.Video_AudioCodec != "AUTO") o.AudioCodec = w.Video_AudioCodec;
  if (!w.Video_FrameRate.empty()) o.FrameRate = w.Video_FrameRate;
  if (!w.Video_FrameSize.empty()) o.FrameSize = w.Video_FrameSize;
  if (!w.Video_FrameAspectRatio.empty()) o.FrameAspectRatio = w.Video_FrameAspectRatio;
  if (!w.Video_FileFormat.empty()) o.FileFormat = w.Video_FileFormat;
  if (!w.Video_VideoFilters.empty()) o.VideoFilters = w.Video_VideoFilters;
  if (!w.Video_VideoTag.empty()) o.VideoTag = w.Video_VideoTag;
  // DisableVideo, TargetType and NormType are always overwritten; an unrecognised text gives
  // ttIgnore or ntAuto.
  o.DisableVideo = w.Video_DisableVideo;
  if (!w.Video_AudioChannels.empty()) SetNumber(o.AudioChannels, w.Video_AudioChannels);
  if (!w.Video_AudioSampleRate.empty() && w.Video_AudioSampleRate != "AUTO")
    SetNumber(o.AudioSampleRate, w.Video_AudioSampleRate);
  o.TargetType = TargetTypeFromText(w.Video_TargetType);
  o.NormType = NormTypeFromText(w.Video_NormType);
  if (w.Video_AudioVolume == "256")
    o.AudioVolume = 256;
  else
    SetNumber(o.AudioVolume, w.Video_AudioVolume);
  // A bit rate of -1000 (or -2000 for audio) leaves the default in place; any other value,
  // including 0 and other negatives, is copied.
  if (w.Video_AudioBitrate != -1000 && w.Video_AudioBitrate != -2000) o.AudioBitrate = w.Video_AudioBitrate;
  if (w.Video_VideoBitrate != -1000) o.VideoBitrate = w.Video_VideoBitrate;
  return o;
}

void RebuildOutputOptions(const Row& r, TOutputOptions& o) {
  const std::string& videoCodec = r[colVideoCodec];
  ApplyVideoCodecRule(o, videoCodec);
  if (!r[colAudioCodec].empty() && r[colAudioCodec] != "AUTO") o.AudioCodec = r[colAudioCodec];
  if (!r[colAudioChannels].empty()) SetNumber(o.AudioChannels, r[colAudioChannels]);
  // VideoTag is rewritten every time: it is emptied when the codec is libx264 or the column is
  // empty, so no tag from the add survives those cases.
  o.VideoTag = !r[colVideoTag].empty() && videoCodec != "libx264" ? r[colVideoTag] : "";
  if (!r[colFileExt].empty()) o.FileExt = r[colFileExt];
  if (!r[colFrameSize].empty()) o.FrameSize = r[colFrameSize];
  if (!r[colVideoBitrate].empty()) SetNumber(o.VideoBitrate, r[colVideoBitrate]);
  if (!r[colFrameRate].empty()) o.FrameRate = r[colFrameRate];
  // An empty column also reaches SetNumber, fails there and leaves the stored rate.
  if (r[colAudioBitrate] != "-1000" && r[colAudioBitrate] != "-2000")
    SetNumber(o.AudioBitrate, r[colAudioBitrate]);
  if (!r[colSampleRate].empty() && r[colSampleRate] != "AUTO")
    SetNumber(o.AudioSampleRate, r[colSampleRate]);
  if (!r[colAspect].empty()) o.FrameAspectRatio = r[colAspect];
  o.DisableVideo = r[colNoVideo] == "True";
  // Unlike NormType on the next line, an empty target column keeps the target the add stored.
  if (!r[colTargetType].empty()) o.TargetType = TargetTypeFromText(r[colTargetType]);
  o.NormType = NormTypeFromText(r[colNormType]);
}

}  // namespace queue
