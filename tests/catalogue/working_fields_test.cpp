/*
 * Tests the catalogue's working fields and the turning of list-item texts into field values. Reset
 * returns every tested field to its default except the file being added. ChoiceValue maps each
 * kind of choice text to the string stored in a field. BitrateFromText turns the bit-rate items of
 * every format's lists into whole bits per second.
 */
#include <gtest/gtest.h>

#include "catalogue/choice_lists.h"
#include "catalogue/formats.h"
#include "catalogue/profiles.h"
#include "catalogue/working_fields.h"

using namespace catalogue;

TEST(WorkingFields, ResetKeepsTheFileBeingAdded) {
  WorkingFields w;
  w.Video_AddFileName = "/in/a.wav";
  w.Video_VideoCodec = "mpeg4";
  w.Video_AudioVolume = "128";
  w.Video_VideoBitrate = 5;
  w.Video_DisableVideo = true;
  // Reset keeps Video_AddFileName, but the defaults it restores are not all empty: the volume
  // becomes "256" and the video bit rate -1, not 0.
  w.Reset();
  EXPECT_EQ(w.Video_AddFileName, "/in/a.wav");
  EXPECT_EQ(w.Video_VideoCodec, "");
  EXPECT_EQ(w.Video_AudioVolume, "256");
  EXPECT_EQ(w.Video_VideoBitrate, -1);
  EXPECT_FALSE(w.Video_DisableVideo);
}

TEST(WorkingFields, ChoiceTextsBecomeFieldValues) {
  struct Case {
    ChoiceKind kind;
    const char* text;
    const char* value;
  } cases[] = {
      {ChoiceKind::Resolution, "保持原分辨率", ""},
      {ChoiceKind::Resolution, "该格式无视频", ""},
      {ChoiceKind::Resolution, "1280*720", "1280*720"},
      {ChoiceKind::FrameRate, "保持原帧速率", ""},
      {ChoiceKind::FrameRate, "无视频", ""},
      {ChoiceKind::FrameRate, "29.97", "29.97"},
      {ChoiceKind::VideoBitrate, "无视频", "-1000"},
      {ChoiceKind::VideoBitrate, "816 kbps", "816000"},
      {ChoiceKind::AudioBitrate, "128 kbps", "128000"},
      {ChoiceKind::AudioBitrate, "7.4 kbps", "7400"},
      {ChoiceKind::SampleRate, "44100", "44100"},
      {ChoiceKind::Scaling, "保持原视频模式", ""},
      {ChoiceKind::Scaling, "无视频", ""},
      {ChoiceKind::Scaling, "普通视频4:3模式", "4:3"},
      {ChoiceKind::Scaling, "宽屏视频16:9模式", "16:9"},
      {ChoiceKind::Scaling, "宽屏视频37:20模式", "37:20"},
      {ChoiceKind::Scaling, "宽屏视频47:20模式", "47:20"},
  };
  // Texts that keep the source or mean "no video" give an empty value, except for the video bit
  // rate, where "无视频" gives -1000. The kbps kinds multiply by 1000, e.g. "7.4 kbps" gives 7400,
  // and scaling texts reduce to their ratio, e.g. "4:3".
  for (const Case& c : cases) EXPECT_EQ(ChoiceValue(c.kind, c.text), c.value) << c.text;
}

TEST(WorkingFields, EveryBitRateItemOfEveryListGivesWholeBitsPerSecond) {
  for (const Entry& e : AllFormats()) {
    // ChoicesFor is dereferenced without a check, so every format in AllFormats must have choice
    // lists.
    const FormatChoices& c = *ChoicesFor(e.formatCode());
    for (ChoiceKind k : {ChoiceKind::VideoBitrate, ChoiceKind::AudioBitrate})
      for (std::string_view item : c[k].list->items) {
        const int32_t bps = BitrateFromText(item);
        if (item == "无视频") {
          EXPECT_EQ(bps, -1000);
          continue;
        }
        EXPECT_GT(bps, 0) << item;
        // A loose scale check: dividing by 1000 must give back the item's first character, e.g.
        // "128 kbps" gives 128000, then "128.000000", leading "1".
        EXPECT_EQ(std::to_string(bps / 1000.0).substr(0, 1), std::string(item.substr(0, 1)));
      }
  }
  // Fractional kbps items become whole bits per second rather than being cut down, e.g. "4.75
  // kbps" gives 4750.
  EXPECT_EQ(BitrateFromText("4.75 kbps"), 4750);
  EXPECT_EQ(BitrateFromText("7.95 kbps"), 7950);
  EXPECT_EQ(BitrateFromText("12.2 kbps"), 12200);
}
