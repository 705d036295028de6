// Every format of the catalogue, with its default choices, converts a clip
// with picture and sound (and the audio formats a clip of sound only) into a
// file that opens and decodes with the container, codecs, size, rate and
// channels the format promises.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/parseutils.h>
}

#include "catalogue/choice_lists.h"
#include "catalogue/profiles.h"
#include "tests/engine/engine_harness.h"
#include "tests/engine/test_media.h"

namespace {

using catalogue::ChoiceKind;

// The demuxer that reads each output extension back.
const std::map<std::string, std::string> kContainerOfExt = {
    {".mp3", "mp3"}, {".wma", "asf"}, {".wav", "wav"}, {".aac", "aac"},
    {".m4a", "mov,mp4,m4a,3gp,3g2,mj2"}, {".mp4", "mov,mp4,m4a,3gp,3g2,mj2"},
    {".mov", "mov,mp4,m4a,3gp,3g2,mj2"}, {".3gp", "mov,mp4,m4a,3gp,3g2,mj2"},
    {".ogg", "ogg"}, {".ra", "rm"}, {".rm", "rm"}, {".ac3", "ac3"}, {".aiff", "aiff"},
    {".mp2", "mp3"}, {".flac", "flac"}, {".amr", "amr"}, {".avi", "avi"},
    {".mkv", "matroska,webm"}, {".mpg", "mpeg"}, {".asf", "asf"}, {".wmv", "asf"}};

// Codecs of the formats whose profile names none: the container's or the
// disc's own.
struct Defaults {
  const char* video;
  const char* audio;
};
const std::map<int, Defaults> kDefaultCodecs = {
    {3, {"h264", "aac"}},        {6, {nullptr, "mp2"}},          {7, {nullptr, "mp2"}},
    {11, {"mpeg2video", "ac3"}}, {12, {"mpeg2video", "mp2"}},    {13, {"mpeg1video", "mp2"}},
    {14, {nullptr, "ac3"}},      {102, {nullptr, "pcm_s16le"}},  {104, {nullptr, "aac"}},
    {106, {nullptr, "ac3"}},     {108, {nullptr, "pcm_s16be"}},  {109, {nullptr, "mp2"}},
    {111, {nullptr, "aac"}}};

// The codec an encoder of the catalogue writes.
std::string CodecOf(std::string_view encoder) {
  if (encoder == "libfaac") return "aac";
  const AVCodec* c = avcodec_find_encoder_by_name(std::string(encoder).c_str());
  return c ? avcodec_get_name(c->id) : "(no encoder " + std::string(encoder) + ")";
}

std::string DefaultText(int code, ChoiceKind kind) {
  const catalogue::ChoiceAssignment& a = (*catalogue::ChoicesFor(code))[kind];
  return std::string(a.list->items[a.defaultPosition]);
}

struct Expected {
  std::string container, video, audio;
  int width = 0, height = 0;
  double frameRate = 0;
  double displayAspect = 0;  // 0 = as the source
  int sampleRate = 0, channels = 0;
};

Expected ExpectedFor(int code, bool soundOnlyInput) {
  const catalogue::Profile& p = *catalogue::ProfileFor(code);
  const auto defaults = kDefaultCodecs.find(code);
  Expected e;
  e.container = kContainerOfExt.at(std::string(p.outputExt));
  if (!p.disableVideo && !soundOnlyInput) {
    e.video = !p.videoCodec.empty() ? CodecOf(p.videoCodec) : defaults->second.video;
    const std::string size = DefaultText(code, ChoiceKind::Resolution);
    if (size == "保持原分辨率") {
      e.width = 320, e.height = 240;  // the clip's own
    } else {
      EXPECT_EQ(av_parse_video_size(&e.width, &e.height, size.c_str()), 0) << size;
    }
    const std::string rate = DefaultText(code, ChoiceKind::FrameRate);
    AVRational r{25, 1};  // the clip's own
    if (rate != "保持原帧速率") {
      EXPECT_EQ(av_parse_video_rate(&r, rate.c_str()), 0) << rate;
    }
    e.frameRate = av_q2d(r);
    const std::string scaling = DefaultText(code, ChoiceKind::Scaling);
    if (scaling == "宽屏视频16:9模式") e.displayAspect = 16.0 / 9;
    if (!p.frameAspectRatio.empty()) e.displayAspect = p.frameAspectRatio == "4:3" ? 4.0 / 3 : 16.0 / 9;
  }
  e.audio = !p.audioCodec.empty() ? CodecOf(p.audioCodec) : defaults->second.audio;
  e.sampleRate = std::stoi(DefaultText(code, ChoiceKind::SampleRate));
  // A disc takes only its norm's (PAL's) sizes and rate and its sample rate:
  // the nearest size to the default choice.
  const std::map<int, Expected> discs = {{11, {"", "", "", 704, 576, 25, 0, 48000, 0}},
                                         {12, {"", "", "", 480, 576, 25, 0, 44100, 0}},
                                         {13, {"", "", "", 352, 288, 25, 0, 44100, 0}}};
  if (const auto disc = discs.find(code); disc != discs.end()) {
    if (!e.video.empty()) e.width = disc->second.width, e.height = disc->second.height, e.frameRate = 25;
    e.sampleRate = disc->second.sampleRate;
  }
  e.channels = p.audioChannels.empty() ? 2 : std::stoi(std::string(p.audioChannels));
  return e;
}

void CheckOutput(int code, const std::string& input, bool soundOnlyInput) {
  const std::string out = testmedia::FreshDir("format") + "/out" + harness::OutputExt(code);
  const harness::Converted c = harness::Convert(input, out, harness::CatalogueRecord(code));
  ASSERT_TRUE(c.added) << c.refusal;
  ASSERT_TRUE(c.end.Finished) << c.end.ExceptionMsg;
  EXPECT_FALSE(c.end.Exception);

  const Expected e = ExpectedFor(code, soundOnlyInput);
  const testmedia::Decoded d = testmedia::DecodeAll(out);
  ASSERT_TRUE(d.opened) << d.error;
  EXPECT_EQ(d.format, e.container);
  EXPECT_NEAR(d.duration / 1e6, 2.0, 0.25);

  const testmedia::Decoded::Stream* v = d.Find("video");
  if (e.video.empty()) {
    EXPECT_EQ(v, nullptr) << "a sound format holds no picture";
  } else {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->codec, e.video);
    EXPECT_EQ(v->width, e.width);
    EXPECT_EQ(v->height, e.height);
    EXPECT_NEAR(v->frameRate, e.frameRate, 0.01);
    EXPECT_GT(v->frames, 0);
    EXPECT_EQ(v->errors, 0);
    EXPECT_EQ(v->nonMonotonic, 0);
    EXPECT_NEAR(v->lastEnd / 1e6, 2.0, 0.1);
    EXPECT_NEAR(v->frames, 2.0 * e.frameRate, 1.0);
    if (e.displayAspect > 0) {
      ASSERT_GT(v->sarNum, 0);
      EXPECT_NEAR(double(v->width) * v->sarNum / (double(v->height) * v->sarDen), e.displayAspect, 0.02);
    }
  }
  const testmedia::Decoded::Stream* a = d.Find("audio");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->codec, e.audio);
  EXPECT_EQ(a->sampleRate, e.sampleRate);
  EXPECT_EQ(a->channels, e.channels);
  EXPECT_GT(a->frames, 0);
  EXPECT_EQ(a->errors, 0);
  EXPECT_EQ(a->nonMonotonic, 0);
  EXPECT_NEAR(a->lastEnd / 1e6, 2.0, 0.1);

  // The last progress report tells the whole length.
  ASSERT_FALSE(c.progress.empty());
  EXPECT_NEAR(c.progress.back().CurrentDuration / 1e6, 2.0, 0.25);
  EXPECT_NEAR(c.progress.back().TotalDuration / 1e6, 2.0, 0.05);
  EXPECT_GT(c.progress.back().CurrentSize, 0);
}

std::string Name(const ::testing::TestParamInfo<int>& info) { return "F" + std::to_string(info.param); }

class EveryFormat : public ::testing::TestWithParam<int> {};

TEST_P(EveryFormat, ConvertsPictureAndSoundWithItsDefaultChoices) {
  CheckOutput(GetParam(), testmedia::Clip(), false);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryFormat, ::testing::ValuesIn(harness::FormatCodes()), Name);

class EveryAudioFormat : public ::testing::TestWithParam<int> {};

TEST_P(EveryAudioFormat, ConvertsSoundOnly) { CheckOutput(GetParam(), testmedia::Tone(), true); }

std::vector<int> AudioCodes() {
  std::vector<int> codes;
  for (int code : harness::FormatCodes())
    if (harness::IsAudioFormat(code)) codes.push_back(code);
  return codes;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryAudioFormat, ::testing::ValuesIn(AudioCodes()), Name);

TEST(Catalogue, HasFiftyOneFormatsOfWhichSeventeenAreSound) {
  EXPECT_EQ(harness::FormatCodes().size(), 51u);
  EXPECT_EQ(AudioCodes().size(), 17u);
}

}  // namespace
