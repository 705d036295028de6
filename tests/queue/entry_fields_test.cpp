/*
 * Checks the table of entry fields that links a format's working settings, the queue row's columns
 * and the engine's output record. LoadProfile fills WorkingFields from a catalogue profile, and
 * ApplyChoice lays choice-list items over them. WriteSettings puts the settings into a Row, and
 * OutputRecordOfRow or SettingsOfRow read the row back. The tests pin each stage and then the
 * whole round trip over every format in the catalogue.
 */
#include "queue/entry_fields.h"

#include <gtest/gtest.h>

#include <set>

#include "catalogue/formats.h"
#include "queue/entry.h"

using namespace queue;
using catalogue::ChoiceKind;

namespace {
// Builds a Row from column/text pairs; a later pair for the same column replaces an earlier one.
Row RowWith(std::initializer_list<std::pair<Column, const char*>> cells) {
  Row r;
  for (auto [c, v] : cells) r[c] = v;
  return r;
}
}  // namespace

// Each field's name and key must be unique, and a field's column, when it has one, must belong to
// no other field.
TEST(EntryFields, EverySettingColumnAndEveryChoiceListHasItsRowOnce) {
  std::set<int> columns;
  std::set<std::string_view> names, keys;
  std::set<ChoiceKind> choices;
  for (const EntryField& f : EntryFields()) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(names.insert(f.name).second);
    EXPECT_TRUE(keys.insert(f.key).second);
    if (f.column != kNoColumn) {
      EXPECT_TRUE(columns.insert(f.column).second);
    }
    if (f.choice) choices.insert(*f.choice);
    // A setting without a column could not survive in the row: no profile
    // and no choice may give it a value of its own.
    if (f.column == kNoColumn) {
      EXPECT_FALSE(f.FromProfile() || f.choice);
    }
  }
  // Every column from the video encoder's to the last keeps a setting.
  for (int c = colVideoCodec; c < kColumnCount; ++c) EXPECT_TRUE(columns.count(c)) << c;
  // Together with the loop above, this proves the columns are exactly colVideoCodec to
  // kColumnCount-1. None is missing, and since the set's size equals the range's size, none lies
  // outside it.
  EXPECT_EQ(columns.size(), static_cast<size_t>(kColumnCount - colVideoCodec));
  // There are kChoiceKinds kinds, so every ChoiceKind must be reached by some field.
  EXPECT_EQ(choices.size(), static_cast<size_t>(catalogue::kChoiceKinds));
}

TEST(EntryFields, ProfilesLoadWholeAndResetWhatTheyDoNotName) {
  catalogue::WorkingFields w;
  // These stale values show that LoadProfile resets what the profile does not name, so the frame
  // size goes back to empty. The input file name is not a profile setting and survives.
  w.Video_FrameSize = "stale";
  w.Video_AddFileName = "/in/a.wav";
  LoadProfile(w, *catalogue::ProfileFor(100));  // MP3
  EXPECT_TRUE(w.Video_DisableVideo);
  EXPECT_EQ(w.Video_VideoBitrate, -1);
  EXPECT_EQ(w.Video_FrameSize, "");
  EXPECT_EQ(w.Video_AudioCodec, "libmp3lame");
  EXPECT_EQ(w.Video_AudioSampleRate, "48000");
  EXPECT_EQ(w.Video_AudioVolume, "256");
  EXPECT_EQ(w.Video_AddFileName, "/in/a.wav");

  LoadProfile(w, *catalogue::ProfileFor(11));  // DVD leaves encoders, sizes and rates to the engine
  EXPECT_FALSE(w.Video_DisableVideo);
  EXPECT_EQ(w.Video_VideoCodec, "");
  EXPECT_EQ(w.Video_AudioCodec, "");
  // -1000 is the stored value that leaves a rate to the engine; the later tests show the record
  // turning it into -1.
  EXPECT_EQ(w.Video_VideoBitrate, -1000);
  EXPECT_EQ(w.Video_AudioBitrate, -1000);
  EXPECT_EQ(w.Video_TargetType, "dvd");
  EXPECT_EQ(w.Video_NormType, "PAL");
  EXPECT_EQ(w.Video_FileExt, "");

  LoadProfile(w, *catalogue::ProfileFor(106));  // RA names ".ra" but hands ".rm"
  EXPECT_EQ(w.Video_FileExt, ".rm");
}

TEST(EntryFields, AChoiceWritesOnlyTheSettingsItOverrides) {
  catalogue::WorkingFields w;
  LoadProfile(w, *catalogue::ProfileFor(0));  // AVI
  // Each ApplyChoice overwrites only its own settings. Resolution sets the frame size, "1200 kbps"
  // becomes 1200000 bits a second, the scaling item gives the aspect 16:9, and the keep-the-rate
  // item empties the frame rate. The AVI profile's XVID tag and 128000 audio rate stay as loaded.
  ApplyChoice(w, ChoiceKind::Resolution, "640*480");
  ApplyChoice(w, ChoiceKind::VideoBitrate, "1200 kbps");
  ApplyChoice(w, ChoiceKind::Scaling, "宽屏视频16:9模式");
  ApplyChoice(w, ChoiceKind::FrameRate, "保持原帧速率");
  EXPECT_EQ(w.Video_FrameSize, "640*480");
  EXPECT_EQ(w.Video_VideoBitrate, 1200000);
  EXPECT_EQ(w.Video_FrameAspectRatio, "16:9");
  EXPECT_EQ(w.Video_FrameRate, "");
  EXPECT_EQ(w.Video_VideoTag, "XVID");
  EXPECT_EQ(w.Video_AudioBitrate, 128000);
  // The no-video item on the bit-rate list stores kLeftToEngine rather than a rate.
  ApplyChoice(w, ChoiceKind::VideoBitrate, "无视频");
  EXPECT_EQ(w.Video_VideoBitrate, catalogue::kLeftToEngine);
}

TEST(EntryFields, TheConstantQualityItemTravelsFromTheListThroughTheRowIntoTheRecord) {
  catalogue::WorkingFields w;
  LoadProfile(w, *catalogue::ProfileFor(600));  // MP4 H.265
  // The CRF item carries its level in its text. It sets the quality level and leaves the bit rate
  // to the engine. In the row these read "28" and "-1000", and the record turns -1000 into -1.
  ApplyChoice(w, ChoiceKind::VideoBitrate, "恒定质量 (CRF 28)");
  EXPECT_EQ(w.Video_VideoQuality, 28);
  EXPECT_EQ(w.Video_VideoBitrate, catalogue::kLeftToEngine);
  Row row;
  WriteSettings(w, row);
  EXPECT_EQ(row[colVideoQuality], "28");
  EXPECT_EQ(row[colVideoBitrate], "-1000");
  TOutputOptions o = OutputRecordOfRow(row);
  EXPECT_EQ(o.VideoQuality, 28);
  EXPECT_EQ(o.VideoBitrate, -1);

  // A bit rate instead: the level goes.
  ApplyChoice(w, ChoiceKind::VideoBitrate, "1000 kbps");
  WriteSettings(w, row);
  // "-1" is the row's text for no quality level, and the record keeps it as -1.
  EXPECT_EQ(row[colVideoQuality], "-1");
  o = OutputRecordOfRow(row);
  EXPECT_EQ(o.VideoQuality, -1);
  EXPECT_EQ(o.VideoBitrate, 1000000);

  // Each encoder's level as its item names it; the formats of the first five
  // categories never set one.
  struct Case {
    const char* item;
    int32_t level;
  } cases[] = {{"恒定质量 (CRF 35)", 35}, {"恒定质量 (CRF 33)", 33}, {"恒定质量 (CRF 23)", 23},
               {"816 kbps", -1},         {"无视频", -1}};
  // The items are applied in turn to the same settings, so each must set the level anew. A bit
  // rate or the no-video item puts it back to -1 instead of keeping the previous 23.
  for (const Case& c : cases) {
    ApplyChoice(w, ChoiceKind::VideoBitrate, c.item);
    EXPECT_EQ(w.Video_VideoQuality, c.level) << c.item;
  }
}

TEST(EntryFields, TheWebProfilesOptionsAndLosslessSoundReachTheRecord) {
  catalogue::WorkingFields w;
  LoadProfile(w, *catalogue::ProfileFor(605));  // MP4 H.264 for the web
  Row row;
  WriteSettings(w, row);
  // The extra options are one column text of semicolon-separated key=value pairs, carried into the
  // record unchanged.
  EXPECT_EQ(row[colExtOptions], "profile:v=high;movflags=+faststart");
  EXPECT_EQ(OutputRecordOfRow(row).ExtOptions, "profile:v=high;movflags=+faststart");
  // Another format takes the options away.
  LoadProfile(w, *catalogue::ProfileFor(600));
  // The row is reused, so WriteSettings must overwrite the old options column with the new
  // profile's empty value.
  WriteSettings(w, row);
  EXPECT_EQ(OutputRecordOfRow(row).ExtOptions, "");

  LoadProfile(w, *catalogue::ProfileFor(607));  // ALAC
  // The lossless item and the keep-the-source-rate item both end as -1 in the record, meaning no
  // bit rate and the source's sample rate. The channels come out as -1 too.
  ApplyChoice(w, ChoiceKind::AudioBitrate, "无损压缩");
  ApplyChoice(w, ChoiceKind::SampleRate, "保持原采样率");
  WriteSettings(w, row);
  const TOutputOptions o = OutputRecordOfRow(row);
  EXPECT_EQ(o.AudioCodec, "alac");
  EXPECT_EQ(o.AudioBitrate, -1);
  EXPECT_EQ(o.AudioSampleRate, -1);  // as the source
  EXPECT_EQ(o.AudioChannels, -1);
}

TEST(EntryFields, TheRecordIsTheEnginesInitialOneWithTheColumnsApplied) {
  // Row texts are parsed into the engine's types. AUTO becomes an empty codec, -1000 and -2000
  // both become -1, and True sets DisableVideo. dvd and NTSC become enum values, the preset is
  // derived from the codec name, and the XVID tag is dropped for libx264.
  const TOutputOptions o = OutputRecordOfRow(RowWith({{colVideoCodec, "libx264"},
                                                      {colAudioCodec, "AUTO"},
                                                      {colAudioChannels, "2"},
                                                      {colVideoTag, "XVID"},
                                                      {colFileExt, ".mp4"},
                                                      {colFrameSize, "640*480"},
                                                      {colVideoBitrate, "-1000"},
                                                      {colFrameRate, "25"},
                                                      {colAudioBitrate, "-2000"},
                                                      {colSampleRate, "48000"},
                                                      {colAspect, "16:9"},
                                                      {colNoVideo, "True"},
                                                      {colTargetType, "dvd"},
                                                      {colNormType, "NTSC"}}));
  EXPECT_EQ(o.VideoCodec, "libx264");
  EXPECT_EQ(o.VideoPreset, "libx264-default");
  EXPECT_EQ(o.AudioCodec, "") << "AUTO: the container's default";
  EXPECT_EQ(o.AudioChannels, 2);
  EXPECT_EQ(o.VideoTag, "") << "libx264 takes no tag";
  EXPECT_EQ(o.FileExt, ".mp4");
  EXPECT_EQ(o.FrameSize, "640*480");
  EXPECT_EQ(o.VideoBitrate, -1) << "left to the engine";
  EXPECT_EQ(o.FrameRate, "25");
  EXPECT_EQ(o.AudioBitrate, -1) << "left to the engine";
  EXPECT_EQ(o.AudioSampleRate, 48000);
  EXPECT_EQ(o.FrameAspectRatio, "16:9");
  EXPECT_TRUE(o.DisableVideo);
  EXPECT_EQ(o.TargetType, TOptionTargetType::ttDVD);
  EXPECT_EQ(o.NormType, TOptionNormType::ntNTSC);
  // Settings without a column take their reset value.
  EXPECT_EQ(o.AudioVolume, 256);
  EXPECT_EQ(o.FileFormat, "");
  EXPECT_EQ(o.VideoFilters, "");
  EXPECT_EQ(o.AudioLanguage, "");
}

TEST(EntryFields, EmptyOrStrangeColumnsGiveTheEnginesInitialValues) {
  // An entry whose columns were emptied (keep the source, another format):
  // nothing of a fuller record comes back.
  const TOutputOptions o = OutputRecordOfRow(Row{});
  const TOutputOptions initial = InitOutputOptions();
  EXPECT_EQ(o.VideoCodec, initial.VideoCodec);
  EXPECT_EQ(o.AudioCodec, initial.AudioCodec);
  EXPECT_EQ(o.FrameSize, "");
  EXPECT_EQ(o.FrameRate, "");
  EXPECT_EQ(o.FrameAspectRatio, "");
  EXPECT_EQ(o.AudioChannels, -1);
  EXPECT_EQ(o.AudioSampleRate, -1);
  EXPECT_EQ(o.TargetType, TOptionTargetType::ttIgnore);
  EXPECT_EQ(o.NormType, TOptionNormType::ntAuto);
  EXPECT_FALSE(o.DisableVideo);

  // Parsing is strict: only "True" in exactly that case disables video, and norm names match only
  // in upper case. A bit rate that is not a whole number, such as "lots" or "12x", falls back to
  // -1.
  struct {
    const char* noVideo;
    bool disable;
    const char* norm;
    TOptionNormType type;
    const char* bitrate;
    int32_t bps;
  } cases[] = {{"True", true, "PAL", TOptionNormType::ntPAL, "128000", 128000},
               {"False", false, "", TOptionNormType::ntAuto, "-1", -1},
               {"true", false, "pal", TOptionNormType::ntAuto, "lots", -1},
               {"", false, "NTSC", TOptionNormType::ntNTSC, "12x", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noVideo);
    const TOutputOptions r = OutputRecordOfRow(
        RowWith({{colNoVideo, c.noVideo}, {colNormType, c.norm}, {colAudioBitrate, c.bitrate}}));
    EXPECT_EQ(r.DisableVideo, c.disable);
    EXPECT_EQ(r.NormType, c.type);
    EXPECT_EQ(r.AudioBitrate, c.bps);
  }
}

TEST(EntryFields, EveryFormatsEntryReadsBackToTheSettingsItWasWrittenFrom) {
  // Every catalogue format with its default choices goes through WriteSettings and back. Each
  // field's text must match, the record read from the row must agree with the record built
  // straight from the settings, and audio-only categories must disable video.
  for (const catalogue::Entry& e : catalogue::AllFormats()) {
    SCOPED_TRACE(e.format->title);
    const FormatChoice format{e.category->position, e.format->index,
                              catalogue::DefaultChoices(e.formatCode())};
    const auto settings = SettingsOf(format);
    // An empty result stops this format's check at once, before any fields are compared.
    ASSERT_TRUE(settings);
    Row row;
    WriteSettings(*settings, row);
    const catalogue::WorkingFields back = SettingsOfRow(row);
    for (const EntryField& f : EntryFields()) EXPECT_EQ(FieldText(back, f), FieldText(*settings, f)) << f.name;
    const TOutputOptions a = OutputRecord(*settings), b = OutputRecordOfRow(row);
    EXPECT_EQ(a.VideoCodec, b.VideoCodec);
    EXPECT_EQ(a.AudioCodec, b.AudioCodec);
    EXPECT_EQ(a.FrameSize, b.FrameSize);
    EXPECT_EQ(a.AudioSampleRate, b.AudioSampleRate);
    EXPECT_EQ(a.TargetType, b.TargetType);
    EXPECT_EQ(b.DisableVideo, e.category->audio);
  }
}
