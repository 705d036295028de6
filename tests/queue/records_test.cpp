/*
 * Checks RebuildOutputOptions, which copies a row's columns into a TOutputOptions and converts
 * their texts. Fields that no column feeds, such as FileFormat and AudioVolume, are left as they
 * were.
 */
#include "queue/records.h"

#include <gtest/gtest.h>

using namespace queue;

namespace {
Row RowWith(std::initializer_list<std::pair<Column, const char*>> cells) {
  Row r;
  for (auto [c, v] : cells) r[c] = v;
  return r;
}
}  // namespace

TEST(Rebuild, ColumnsRefreshTheOutputRecord) {
  TOutputOptions o;
  o.FileFormat = "kept";
  o.AudioVolume = 256;
  // One row with every converted column. The AUTO audio codec becomes empty, and libx264 brings
  // its default preset and drops the XVID tag. A negative video bitrate is passed on, while an
  // audio bitrate of -2000 becomes -1. dvd and NTSC map to their enum values.
  RebuildOutputOptions(RowWith({{colVideoCodec, "libx264"},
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
                                {colNormType, "NTSC"}}),
                       o);
  EXPECT_EQ(o.VideoCodec, "libx264");
  EXPECT_EQ(o.VideoPreset, "libx264-default");
  EXPECT_EQ(o.AudioCodec, "");
  EXPECT_EQ(o.AudioChannels, 2);
  EXPECT_EQ(o.VideoTag, "") << "libx264 takes no tag";
  EXPECT_EQ(o.FileExt, ".mp4");
  EXPECT_EQ(o.FrameSize, "640*480");
  EXPECT_EQ(o.VideoBitrate, -1000) << "passed on; the engine treats it as not set";
  EXPECT_EQ(o.FrameRate, "25");
  EXPECT_EQ(o.AudioBitrate, -1) << "-2000 is not passed on";
  EXPECT_EQ(o.AudioSampleRate, 48000);
  EXPECT_EQ(o.FrameAspectRatio, "16:9");
  EXPECT_TRUE(o.DisableVideo);
  EXPECT_EQ(o.TargetType, TOptionTargetType::ttDVD);
  EXPECT_EQ(o.NormType, TOptionNormType::ntNTSC);
  EXPECT_EQ(o.FileFormat, "kept");
  EXPECT_EQ(o.AudioVolume, 256);
}

TEST(Rebuild, TextsOutsideTheVocabularyGiveTheSafeValue) {
  // Only the exact texts True and PAL are recognised; lowercase or empty text falls to false and
  // ntAuto.
  struct {
    const char* noVideo;
    bool disable;
    const char* norm;
    TOptionNormType type;
  } cases[] = {{"True", true, "PAL", TOptionNormType::ntPAL},
               {"False", false, "", TOptionNormType::ntAuto},
               {"true", false, "pal", TOptionNormType::ntAuto}};
  for (const auto& c : cases) {
    TOutputOptions o;
    // Starting from the opposite value proves the field is written in every case.
    o.DisableVideo = !c.disable;
    RebuildOutputOptions(RowWith({{colNoVideo, c.noVideo}, {colNormType, c.norm}}), o);
    EXPECT_EQ(o.DisableVideo, c.disable) << c.noVideo;
    EXPECT_EQ(o.NormType, c.type) << c.norm;
  }
  // A numeric column that holds no number leaves the field alone.
  TOutputOptions o;
  o.AudioBitrate = 128000;
  // With no libx264 in the row, the XVID tag passes through unchanged.
  RebuildOutputOptions(RowWith({{colAudioBitrate, "lots"}, {colVideoTag, "XVID"}}), o);
  EXPECT_EQ(o.AudioBitrate, 128000);
  EXPECT_EQ(o.VideoTag, "XVID");
}
