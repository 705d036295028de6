/*
 * Holds one table, kFields, that ties each per-file setting to its working field, queue column,
 * profile value, engine record rule and optional choice list. Every conversion walks that table:
 * profile into working fields, choices over them, working fields to and from row text, and working
 * fields into the engine's output record. Values pass between these stages as text, which
 * FieldText and SetFieldText convert by the member's type. The record rules skip texts that mean
 * the engine's initial value.
 */
#include "queue/entry_fields.h"

#include <charconv>

namespace queue {
namespace {

using catalogue::ChoiceKind;
using W = catalogue::WorkingFields;
using P = catalogue::Profile;
using O = TOutputOptions;

// A whole decimal number, or nothing.
std::optional<int32_t> ReadNumber(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be a number: "12" gives 12, while "", "12k" or a value outside int32 gives
  // nothing.
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// ---- Record rules ----

template <std::string O::*F>
void Text(std::string_view v, const W&, O& o) {
  // Texts meaning keep, auto or not set leave the record's initial value.
  if (!LeavesInitialValue(v)) o.*F = std::string(v);
}

template <int32_t O::*F>
void Number(std::string_view v, const W&, O& o) {
  if (LeavesInitialValue(v)) return;
  // Text that does not parse also leaves the value set by InitOutputOptions.
  if (const auto n = ReadNumber(v)) o.*F = *n;
}

template <bool O::*F>
void Flag(std::string_view v, const W&, O& o) {
  // Only the exact kTrue text sets the flag; any other text clears it.
  o.*F = v == kTrue;
}

// "libx264" also selects the engine's built-in "libx264-default" preset.
void VideoCodec(std::string_view v, const W&, O& o) {
  if (LeavesInitialValue(v)) return;
  o.VideoCodec = std::string(v);
  // Any other codec gets an empty preset.
  o.VideoPreset = v == "libx264" ? "libx264-default" : "";
}

// x264 writes no four-character tag of another encoder.
void VideoTag(std::string_view v, const W& all, O& o) {
  // The codec is read from the whole working set rather than the record, so this check does not
  // depend on row order in kFields.
  if (!LeavesInitialValue(v) && all.Video_VideoCodec != "libx264") o.VideoTag = std::string(v);
}

void TargetType(std::string_view v, const W&, O& o) {
  // Any unrecognized text, the empty one included, maps to ttIgnore.
  o.TargetType = v == "vcd"    ? TOptionTargetType::ttVCD
                 : v == "svcd" ? TOptionTargetType::ttSVCD
                 : v == "dvd"  ? TOptionTargetType::ttDVD
                               : TOptionTargetType::ttIgnore;
}

void NormType(std::string_view v, const W&, O& o) {
  // Anything other than "PAL" or "NTSC" maps to ntAuto.
  o.NormType = v == "PAL" ? TOptionNormType::ntPAL : v == "NTSC" ? TOptionNormType::ntNTSC : TOptionNormType::ntAuto;
}

// Marks a row that no choice list overrides. ApplyChoice compares f.choice with a real kind, which
// never equals nullopt.
constexpr std::nullopt_t kNoChoice = std::nullopt;

// One row per per-file setting. A new setting: its working field, its column
// (Column and the column captions in queue.cpp), its profile value, one row here.
constexpr EntryField kFields[] = {
    {"Video_VideoCodec", "video_codec", colVideoCodec, &W::Video_VideoCodec, &P::videoCodec, VideoCodec, kNoChoice},
    {"Video_AudioCodec", "audio_codec", colAudioCodec, &W::Video_AudioCodec, &P::audioCodec, Text<&O::AudioCodec>,
     kNoChoice},
    {"Video_AudioChannels", "audio_channels", colAudioChannels, &W::Video_AudioChannels, &P::audioChannels,
     Number<&O::AudioChannels>, kNoChoice},
    {"Video_VideoTag", "video_tag", colVideoTag, &W::Video_VideoTag, &P::videoTag, VideoTag, kNoChoice},
    {"Video_FileExt", "file_ext", colFileExt, &W::Video_FileExt, &P::fileExt, Text<&O::FileExt>, kNoChoice},
    {"Video_FrameSize", "frame_size", colFrameSize, &W::Video_FrameSize, &P::frameSize, Text<&O::FrameSize>,
     ChoiceKind::Resolution},
    {"Video_VideoBitrate", "video_bitrate", colVideoBitrate, &W::Video_VideoBitrate, &P::videoBitrate,
     Number<&O::VideoBitrate>, ChoiceKind::VideoBitrate},
    {"Video_FrameRate", "frame_rate", colFrameRate, &W::Video_FrameRate, &P::frameRate, Text<&O::FrameRate>,
     ChoiceKind::FrameRate},
    {"Video_AudioBitrate", "audio_bitrate", colAudioBitrate, &W::Video_AudioBitrate, &P::audioBitrate,
     Number<&O::AudioBitrate>, ChoiceKind::AudioBitrate},
    {"Video_AudioSampleRate", "audio_sample_rate", colSampleRate, &W::Video_AudioSampleRate, &P::audioSampleRate,
     Number<&O::AudioSampleRate>, ChoiceKind::SampleRate},
    {"Video_FrameAspectRatio", "frame_aspect_ratio", colAspect, &W::Video_FrameAspectRatio, &P::frameAspectRatio,
     Text<&O::FrameAspectRatio>, ChoiceKind::Scaling},
    {"Video_DisableVideo", "disable_video", colNoVideo, &W::Video_DisableVideo, &P::disableVideo,
     Flag<&O::DisableVideo>, kNoChoice},
    {"Video_TargetType", "target_type", colTargetType, &W::Video_TargetType, &P::targetType, TargetType, kNoChoice},
    {"Video_NormType", "norm_type", colNormType, &W::Video_NormType, &P::normType, NormType, kNoChoice},
    {"Video_VideoQuality", "video_quality", colVideoQuality, &W::Video_VideoQuality, std::monostate{},
     Number<&O::VideoQuality>, ChoiceKind::VideoBitrate, catalogue::QualityValue},
    {"Video_ExtOptions", "ext_options", colExtOptions, &W::Video_ExtOptions, &P::extOptions, Text<&O::ExtOptions>,
     kNoChoice},
    {"Video_FileFormat", "file_format", kNoColumn, &W::Video_FileFormat, std::monostate{}, Text<&O::FileFormat>,
     kNoChoice},
    {"Video_VideoFilters", "video_filters", kNoColumn, &W::Video_VideoFilters, std::monostate{},
     Text<&O::VideoFilters>, kNoChoice},
    {"Video_AudioVolume", "audio_volume", kNoColumn, &W::Video_AudioVolume, std::monostate{},
     Number<&O::AudioVolume>, kNoChoice},
};

// There is one overload for each member type of the working fields and profile. A bool is written
// as kTrue or kFalse, which SetFieldText reads back.
std::string TextOf(const std::string& v) { return v; }
std::string TextOf(std::string_view v) { return std::string(v); }
std::string TextOf(int32_t v) { return std::to_string(v); }
std::string TextOf(bool v) { return std::string(v ? kTrue : kFalse); }

}  // namespace

std::span<const EntryField> EntryFields() { return kFields; }

bool LeavesInitialValue(std::string_view text) {
  // Example: kAuto, or the number kNotSet written as text, gives true, and the record rules then
  // keep the engine's initial value.
  if (text == catalogue::kKeepSource || text == catalogue::kAuto) return true;
  const auto n = ReadNumber(text);
  return n && (*n == catalogue::kNotSet || *n == catalogue::kLeftToEngine || *n == catalogue::kLeftToEngineToo);
}

std::string FieldText(const W& w, const EntryField& f) {
  // visit selects the member pointer's alternative, and the matching TextOf overload makes its
  // text.
  return std::visit([&](auto member) { return TextOf(w.*member); }, f.working);
}

void SetFieldText(W& w, const EntryField& f, std::string_view text) {
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(w.*member)>;
        // Strings are copied as they are and bools compare with kTrue. Numbers must parse, and
        // text that does not parse leaves the member unchanged.
        if constexpr (std::is_same_v<T, std::string>)
          w.*member = std::string(text);
        else if constexpr (std::is_same_v<T, bool>)
          w.*member = text == kTrue;
        else if (const auto n = ReadNumber(text))
          w.*member = *n;
      },
      f.working);
}

void LoadProfile(W& w, const P& p) {
  // The fields are reset, then only members with a profile value are set. The monostate rows keep
  // their reset values; the quality row keeps its reset value until a video bitrate choice sets
  // it.
  w.Reset();
  for (const EntryField& f : kFields)
    std::visit(
        [&](auto member) {
          if constexpr (!std::is_same_v<decltype(member), std::monostate>) SetFieldText(w, f, TextOf(p.*member));
        },
        f.profile);
}

void ApplyChoice(W& w, ChoiceKind kind, std::string_view shownText) {
  for (const EntryField& f : kFields)
    if (f.choice == kind)
      SetFieldText(w, f, f.fromChoice ? f.fromChoice(shownText) : catalogue::ChoiceValue(kind, shownText));
}

void ApplyChoices(W& w, const catalogue::ChoiceState& shown) {
  // All kinds are applied in order, with shown.text[k] the text shown for kind k.
  for (int k = 0; k < catalogue::kChoiceKinds; ++k) ApplyChoice(w, ChoiceKind(k), shown.text[k]);
}

W SettingsOfRow(const Row& row) {
  W w;
  for (const EntryField& f : kFields)
    if (f.column != kNoColumn) SetFieldText(w, f, row[f.column]);
  return w;
}

void WriteSettings(const W& w, Row& row) {
  for (const EntryField& f : kFields)
    if (f.column != kNoColumn) row[f.column] = FieldText(w, f);
}

TOutputOptions OutputRecord(const W& w) {
  // Starting from the engine's initial record lets skipped texts keep those values. Each rule gets
  // its field's text and the whole working set.
  TOutputOptions o = InitOutputOptions();
  for (const EntryField& f : kFields) f.toRecord(FieldText(w, f), w, o);
  return o;
}

TOutputOptions OutputRecordOfRow(const Row& row) { return OutputRecord(SettingsOfRow(row)); }

}  // namespace queue
