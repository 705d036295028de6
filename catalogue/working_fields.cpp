/*
 * Turns the text a choice list shows into the value its working field or queue column keeps, and
 * resets the working fields. ChoiceValue picks a reading by list kind: both bit-rate lists go
 * through BitrateFromText, the scaling list through AspectFromText, and texts that keep the
 * source's value become empty. QualityValue reads the CRF level out of a constant-quality item.
 */
#include "catalogue/working_fields.h"

#include <cmath>
#include <cstdlib>

namespace catalogue {

namespace {

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (text == w) return true;
  return false;
}

std::string AspectFromText(std::string_view text) {
  if (text == "普通视频4:3模式") return "4:3";
  if (text == "宽屏视频16:9模式") return "16:9";
  if (text == "宽屏视频37:20模式") return "37:20";
  if (text == "宽屏视频47:20模式") return "47:20";
  return {};  // "保持原视频模式", "无视频": keep the source's
}

}  // namespace

// Moving a default-built object in restores every member's initializer (kNotSet bit rates, volume
// "256") without listing them. Only the added file name is carried over.
void WorkingFields::Reset() {
  WorkingFields fresh;
  fresh.Video_AddFileName = std::move(Video_AddFileName);
  *this = std::move(fresh);
}

int32_t BitrateFromText(std::string_view text) {
  if (text == "无视频" || text == kLossless || text.starts_with(kConstantQuality)) return kLeftToEngine;
  // Everything before "kbps" is parsed: "816 kbps" gives 816, and times 1000 that is 816000. A
  // text without "kbps" is parsed whole, and one with no leading number gives 0.
  std::string number(text.substr(0, text.find("kbps")));
  // Rounded, so that "7.95 kbps" gives 7950 whatever the binary fraction.
  return static_cast<int32_t>(std::lround(std::strtod(number.c_str(), nullptr) * 1000.0));
}

std::string ChoiceValue(ChoiceKind kind, std::string_view text) {
  switch (kind) {
    case ChoiceKind::Resolution:
      return IsOneOf(text, {"保持原分辨率", "该格式无视频"}) ? std::string() : std::string(text);
    case ChoiceKind::FrameRate:
      return IsOneOf(text, {"保持原帧速率", "无视频"}) ? std::string() : std::string(text);
    case ChoiceKind::VideoBitrate:
    case ChoiceKind::AudioBitrate:
      return std::to_string(BitrateFromText(text));
    case ChoiceKind::SampleRate:
      // A kept sample rate becomes "AUTO", not the empty value the other lists use.
      return text == kKeepSampleRate ? std::string(kAuto) : std::string(text);
    case ChoiceKind::Scaling:
      return AspectFromText(text);
  }
  return {};
}

std::string QualityValue(std::string_view text) {
  const size_t crf = text.find("CRF ");
  if (!text.starts_with(kConstantQuality) || crf == std::string_view::npos) return std::to_string(kNotSet);
  // The level runs from after "CRF " up to the next ')': "(CRF 28)" gives "28". Without a ')' the
  // rest of the text is taken, and atoi stops at the first non-digit.
  const std::string level(text.substr(crf + 4, text.find(')', crf) - crf - 4));
  return std::to_string(std::atoi(level.c_str()));
}

}  // namespace catalogue
