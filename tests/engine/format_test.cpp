// Every format of the catalogue, with its default choices, converts a clip
// with picture and sound (and the audio formats a clip of sound only) into a
// file that opens and decodes with the container, codecs, size, rate and
// channels the format promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/parseutils.h>
}

#include "catalogue/choice_lists.h"
#include "catalogue/formats.h"
#include "catalogue/profiles.h"
#include "engine/ffmpeg_vcl.h"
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
    {".mkv", "matroska,webm"}, {".mpg", "mpeg"}, {".asf", "asf"}, {".wmv", "asf"},
    {".webm", "matroska,webm"}, {".opus", "ogg"}};

// Codecs of the formats whose profile names none: the container's or the
// disc's own.
struct Defaults {
  const char* video;
  const char* audio;
};
// Looked up only when the profile leaves a codec empty. ExpectedFor dereferences the lookup, so
// each such format needs an entry. A null video marks a format with no picture.
const std::map<int, Defaults> kDefaultCodecs = {
    {3, {"h264", "aac"}},        {6, {nullptr, "mp2"}},          {7, {nullptr, "mp2"}},
    {11, {"mpeg2video", "ac3"}}, {12, {"mpeg2video", "mp2"}},    {13, {"mpeg1video", "mp2"}},
    {14, {nullptr, "ac3"}},      {102, {nullptr, "pcm_s16le"}},  {104, {nullptr, "aac"}},
    {106, {nullptr, "ac3"}},     {108, {nullptr, "pcm_s16be"}},  {109, {nullptr, "mp2"}},
    {111, {nullptr, "aac"}}};

// The codec an encoder of the catalogue writes.
std::string CodecOf(std::string_view encoder) {
  // libfaac is mapped straight to aac, without an encoder lookup.
  if (encoder == "libfaac") return "aac";
  const AVCodec* c = avcodec_find_encoder_by_name(std::string(encoder).c_str());
  // An encoder absent from this FFmpeg yields text naming it. That text then fails the codec
  // comparison with a readable message.
  return c ? avcodec_get_name(c->id) : "(no encoder " + std::string(encoder) + ")";
}

std::string DefaultText(int code, ChoiceKind kind) {
  // The text of the item at the list's default position is what CatalogueRecord applies when no
  // override is given for that kind.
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

// soundOnlyInput skips every picture expectation, so e.video stays empty and CheckOutput expects
// no video stream.
Expected ExpectedFor(int code, bool soundOnlyInput) {
  const catalogue::Profile& p = *catalogue::ProfileFor(code);
  const auto defaults = kDefaultCodecs.find(code);
  Expected e;
  e.container = kContainerOfExt.at(std::string(p.outputExt));
  if (!p.disableVideo && !soundOnlyInput) {
    e.video = !p.videoCodec.empty() ? CodecOf(p.videoCodec) : defaults->second.video;
    const std::string size = DefaultText(code, ChoiceKind::Resolution);
    // When the default resolution is this item, the clip's own 320x240 is expected. Otherwise the
    // text is parsed as a size, for example "640x480" gives 640 and 480.
    if (size == "保持原分辨率") {
      e.width = 320, e.height = 240;  // the clip's own
    } else {
      EXPECT_EQ(av_parse_video_size(&e.width, &e.height, size.c_str()), 0) << size;
    }
    const std::string rate = DefaultText(code, ChoiceKind::FrameRate);
    AVRational r{25, 1};  // the clip's own
    if (rate != "保持原帧速率") {
      // The rate item is parsed as text; for example "30" gives 30/1, and av_q2d turns that into
      // 30.0.
      EXPECT_EQ(av_parse_video_rate(&r, rate.c_str()), 0) << rate;
    }
    e.frameRate = av_q2d(r);
    const std::string scaling = DefaultText(code, ChoiceKind::Scaling);
    // A wide scaling choice expects 16:9. A profile's fixed frame aspect then overrides it, with
    // "4:3" giving 4/3 and any other text 16/9. Zero leaves the aspect unchecked.
    if (scaling == "宽屏视频16:9模式") e.displayAspect = 16.0 / 9;
    if (!p.frameAspectRatio.empty()) e.displayAspect = p.frameAspectRatio == "4:3" ? 4.0 / 3 : 16.0 / 9;
  }
  e.audio = !p.audioCodec.empty() ? CodecOf(p.audioCodec) : defaults->second.audio;
  const std::string rate = DefaultText(code, ChoiceKind::SampleRate);
  // Either the item for the clip's own rate, meaning 44100, or a number such as "22050" read by
  // stoi.
  e.sampleRate = rate == "保持原采样率" ? 44100 : std::stoi(rate);  // the clip's own
  // A disc takes only its norm's (PAL's) sizes and rate and its sample rate:
  // the nearest size to the default choice.
  const std::map<int, Expected> discs = {{11, {"", "", "", 704, 576, 25, 0, 48000, 0}},
                                         {12, {"", "", "", 480, 576, 25, 0, 44100, 0}},
                                         {13, {"", "", "", 352, 288, 25, 0, 44100, 0}}};
  // For the three disc formats, the PAL size, 25 fps and the table's sample rate replace the
  // defaults. Only the width, height and sampleRate of these entries are read. Code 12, for
  // example, expects 480x576 with 44100.
  if (const auto disc = discs.find(code); disc != discs.end()) {
    if (!e.video.empty()) e.width = disc->second.width, e.height = disc->second.height, e.frameRate = 25;
    e.sampleRate = disc->second.sampleRate;
  }
  // An empty channel count in the profile means the clip's stereo. Otherwise the profile's text,
  // such as "1", is parsed.
  e.channels = p.audioChannels.empty() ? 2 : std::stoi(std::string(p.audioChannels));
  return e;
}

// Converts input with the format's defaults and checks the output; *outPath
// (when given) receives its path.
void CheckOutput(int code, const std::string& input, bool soundOnlyInput, std::string* outPath = nullptr) {
  // Each call writes into a fresh folder, so an output left by an earlier case cannot satisfy the
  // checks.
  const std::string out = testmedia::FreshDir("format") + "/out" + harness::OutputExt(code);
  if (outPath) *outPath = out;
  const harness::Converted c = harness::Convert(input, out, harness::CatalogueRecord(code));
  ASSERT_TRUE(c.added) << c.refusal;
  ASSERT_TRUE(c.end.Finished) << c.end.ExceptionMsg;
  // Finished alone is not enough; an end that carries an exception also fails.
  EXPECT_FALSE(c.end.Exception);

  const Expected e = ExpectedFor(code, soundOnlyInput);
  const testmedia::Decoded d = testmedia::DecodeAll(out);
  ASSERT_TRUE(d.opened) << d.error;
  EXPECT_EQ(d.format, e.container);
  // Durations are in microseconds, and every check here expects two seconds.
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
    // The frame count follows from length and rate: at 25 fps, two seconds make 50 frames, give or
    // take one.
    EXPECT_NEAR(v->frames, 2.0 * e.frameRate, 1.0);
    if (e.displayAspect > 0) {
      ASSERT_GT(v->sarNum, 0);
      // The display aspect is width times sample aspect over height. For example, 720x576 with SAR
      // 64/45 gives 46080/25920 = 1.78, which is within 0.02 of 16:9.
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
  // The last current position may trail the end by a quarter second, while the total duration must
  // match within 0.05 s.
  EXPECT_NEAR(c.progress.back().CurrentDuration / 1e6, 2.0, 0.25);
  EXPECT_NEAR(c.progress.back().TotalDuration / 1e6, 2.0, 0.05);
  EXPECT_GT(c.progress.back().CurrentSize, 0);
}

// Names each case after its format code, for example F600.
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
  // A format counts as audio when its profile disables video.
  for (int code : harness::FormatCodes())
    if (harness::IsAudioFormat(code)) codes.push_back(code);
  return codes;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryAudioFormat, ::testing::ValuesIn(AudioCodes()), Name);

TEST(Catalogue, HasFiftyOneFormatsOfWhichSeventeenAreSound) {
  EXPECT_EQ(harness::FormatCodes().size(), 51u);
  EXPECT_EQ(AudioCodes().size(), 17u);
}

// --- Today's formats: the sixth category ------------------------------------

std::vector<int> TodaysCodes(bool sound) {
  std::vector<int> codes;
  // position is zero-based, so 5 selects the sixth category. sound picks either its audio formats
  // or its video formats.
  for (const catalogue::Entry& e : catalogue::EveryFormat())
    if (e.category->position == 5 && harness::IsAudioFormat(e.formatCode()) == sound)
      codes.push_back(e.formatCode());
  return codes;
}

// What common players need of each video format beyond its codecs: the
// stream's tag (empty: the container has none), the codec profile, the MP4
// index at the front of the file.
// The default video bit-rate item is the encoder's constant quality at its
// level; x264 and x265 say so in the stream.
struct Playable {
  int code;
  const char* tag;
  const char* profile;
  bool indexFirst;
  int quality;
  const char* rateControl;
};
// Only these six codes are listed, so a video format of the sixth category missing here fails at
// the find below. A null rateControl skips the text search for encoders that write no such text.
constexpr Playable kPlayable[] = {
    {600, "hvc1", "Main", false, 28, "rc=crf crf=28.0"},
    {601, "", "Main", false, 28, "rc=crf crf=28.0"},
    {602, "av01", "Main", false, 35, nullptr},
    {603, "", "Main", false, 35, nullptr},
    {604, "", "Profile 0", false, 33, nullptr},
    {605, "avc1", "High", true, 23, "rc=crf mbtree=1 crf=23.0"},
};

std::string TagText(uint32_t tag) {
  if (!tag) return "";
  // The four characters are packed with the first in the lowest byte, so the bytes are unpacked in
  // that order to read "avc1". A zero tag gives an empty string.
  return {char(tag & 0xff), char((tag >> 8) & 0xff), char((tag >> 16) & 0xff), char(tag >> 24)};
}

// The top-level boxes of an MP4 file in order ("ftyp", "moov", "mdat", ...).
std::vector<std::string> TopLevelBoxes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> boxes;
  uint64_t at = 0;
  for (;;) {
    unsigned char head[16];
    // Each box starts with a 32-bit big-endian size and a four-character type, and the next box
    // begins size bytes later.
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(head), 8)) break;
    uint64_t size = (uint64_t(head[0]) << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
    boxes.emplace_back(reinterpret_cast<char*>(head) + 4, 4);
    // A size of 1 means a 64-bit big-endian size follows the type in the next eight bytes.
    if (size == 1 && in.read(reinterpret_cast<char*>(head) + 8, 8)) {
      size = 0;
      for (int i = 8; i < 16; ++i) size = size << 8 | head[i];
    }
    // A size below 8 cannot advance the walk, so it stops there; 0 also lands here. The read above
    // stops the walk when fewer than eight bytes remain.
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

// The whole file as bytes, to find what an encoder writes in plain text.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TodaysVideoFormat : public ::testing::TestWithParam<int> {};

TEST_P(TodaysVideoFormat, ConvertsWithItsDefaultChoicesIntoAFileCommonPlayersTake) {
  const int code = GetParam();
  std::string out;
  CheckOutput(code, testmedia::Clip(), false, &out);
  const testmedia::Decoded d = testmedia::DecodeAll(out);
  const testmedia::Decoded::Stream* v = d.Find("video");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->pixelFormat, "yuv420p");
  const Playable* p = std::find_if(std::begin(kPlayable), std::end(kPlayable),
                                   [code](const Playable& p) { return p.code == code; });
  ASSERT_NE(p, std::end(kPlayable));
  const TOutputOptions record = harness::CatalogueRecord(code);
  EXPECT_EQ(record.VideoQuality, p->quality);
  // The default is quality-driven, so the record carries no positive target bit rate.
  EXPECT_LE(record.VideoBitrate, 0);
  if (p->rateControl) {
    // x264 and x265 store their settings as plain text in the stream, so the crf setting can be
    // found in the raw bytes.
    EXPECT_NE(Bytes(out).find(p->rateControl), std::string::npos);
  }
  EXPECT_EQ(TagText(v->tag), p->tag);
  EXPECT_EQ(v->profile, p->profile);
  if (harness::OutputExt(code) == ".mp4") {
    const auto boxes = TopLevelBoxes(out);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_TRUE(moov != boxes.end() && mdat != boxes.end());
    // In MP4 outputs, the index must come before the media data exactly when the table asks for
    // it; only 605 asks.
    EXPECT_EQ(moov < mdat, p->indexFirst);
  }
}

INSTANTIATE_TEST_SUITE_P(Today, TodaysVideoFormat, ::testing::ValuesIn(TodaysCodes(false)), Name);
// The sixth category's sound formats also join the two general suites under the Today prefix. They
// are checked with both picture-and-sound input and sound-only input.
INSTANTIATE_TEST_SUITE_P(Today, EveryFormat, ::testing::ValuesIn(TodaysCodes(true)), Name);
INSTANTIATE_TEST_SUITE_P(Today, EveryAudioFormat, ::testing::ValuesIn(TodaysCodes(true)), Name);

TEST(TodaysFormats, TheSixthCategoryHasSixVideoAndTwoSoundFormats) {
  EXPECT_EQ(TodaysCodes(false), std::vector<int>({600, 601, 602, 603, 604, 605}));
  EXPECT_EQ(TodaysCodes(true), std::vector<int>({606, 607}));
}

TEST(TodaysFormats, EveryItemOfTheirListsIsTaken) {
  TQueueDispatcher dispatcher;
  TFFmpegVCL engine(dispatcher);
  TInputOptions in;
  const int t = engine.AddTask(testmedia::Clip(), in);
  ASSERT_GE(t, 0);
  // One task serves every record and the batch is never started, so only whether SetOutputFile
  // accepts each item is checked.
  for (int code : TodaysCodes(false)) {
    for (int k = 0; k < catalogue::kChoiceKinds; ++k) {
      const auto kind = static_cast<ChoiceKind>(k);
      for (std::string_view item : (*catalogue::ChoicesFor(code))[kind].list->items) {
        TOutputOptions o = harness::CatalogueRecord(code, {{kind, std::string(item)}});
        EXPECT_TRUE(engine.SetOutputFile(t, testmedia::Dir() + "/item" + harness::OutputExt(code), o))
            << code << " \"" << item << "\": " << engine.LastErrMsg();
      }
    }
  }
  // Sound formats are tried only with their bit-rate and sample-rate items.
  for (int code : TodaysCodes(true))
    for (ChoiceKind kind : {ChoiceKind::AudioBitrate, ChoiceKind::SampleRate})
      for (std::string_view item : (*catalogue::ChoicesFor(code))[kind].list->items) {
        TOutputOptions o = harness::CatalogueRecord(code, {{kind, std::string(item)}});
        EXPECT_TRUE(engine.SetOutputFile(t, testmedia::Dir() + "/item" + harness::OutputExt(code), o))
            << code << " \"" << item << "\": " << engine.LastErrMsg();
      }
}

TEST(TodaysFormats, TenBitPicturesComeOutAsEightBitFourTwoZero) {
  for (int code : {600, 602, 604, 605}) {
    SCOPED_TRACE(code);
    const std::string out = testmedia::FreshDir("tenbit") + "/out" + harness::OutputExt(code);
    const harness::Converted c = harness::Convert(testmedia::TenBit(), out, harness::CatalogueRecord(code));
    ASSERT_TRUE(c.added) << c.refusal;
    ASSERT_TRUE(c.end.Finished) << c.end.ExceptionMsg;
    const testmedia::Decoded d = testmedia::DecodeAll(out);
    const testmedia::Decoded::Stream* v = d.Find("video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->pixelFormat, "yuv420p");
    // Each of these four encoders must bring the ten-bit source to eight-bit 4:2:0 without losing
    // frames; 25 frames are expected.
    EXPECT_EQ(v->frames, 25);
    EXPECT_EQ(v->errors, 0);
  }
}

TEST(TodaysFormats, AnMp4AskedForItsIndexFirstHasItAtTheFrontAndNothingElseBeside) {
  TOutputOptions o = harness::CatalogueRecord(600);
  // The faststart flag asks for the index before the data. The folder check below requires that
  // nothing but the output is left beside it.
  o.ExtOptions = "movflags=+faststart";
  const std::string dir = testmedia::FreshDir("faststart");
  const harness::Converted c = harness::Convert(testmedia::Clip(), dir + "/out.mp4", o);
  ASSERT_TRUE(c.added) << c.refusal;
  ASSERT_TRUE(c.end.Finished) << c.end.ExceptionMsg;
  const auto boxes = TopLevelBoxes(dir + "/out.mp4");
  const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
  ASSERT_NE(moov, boxes.end());
  EXPECT_LT(moov, std::find(boxes.begin(), boxes.end(), "mdat"));
  const testmedia::Decoded d = testmedia::DecodeAll(dir + "/out.mp4");
  ASSERT_NE(d.Find("video"), nullptr);
  // Fifty frames are the clip's two seconds at 25 fps.
  EXPECT_EQ(d.Find("video")->frames, 50);
  EXPECT_EQ(harness::FilesIn(dir), std::vector<std::string>({"out.mp4"}));
}

// Bits a second of a stream over the converted length.
double BitsPerSecond(const testmedia::Decoded::Stream& s) { return s.bytes * 8.0 / (s.lastEnd / 1e6); }

TEST(TodaysFormats, AQualityLevelSetsTheEncodersQualityModeAndNoTargetBitRate) {
  struct Case {
    int code;
    int good, poor;    // two levels of the encoder's scale
    const char* sei;   // what the encoder writes of its rate control, or nothing
  } cases[] = {
      {600, 18, 40, "rc=crf crf=18.0"},
      {602, 20, 55, nullptr},
      {604, 20, 55, nullptr},
      {605, 18, 40, "rc=crf mbtree=1 crf=18.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    double rate[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      TOutputOptions o = harness::CatalogueRecord(c.code);
      // -1 clears any target, so only the quality level drives the encoder.
      o.VideoBitrate = -1;
      o.VideoQuality = i == 0 ? c.good : c.poor;
      const std::string out = testmedia::FreshDir("quality") + "/out" + harness::OutputExt(c.code);
      const harness::Converted r = harness::Convert(testmedia::Busy(), out, o);
      ASSERT_TRUE(r.added) << r.refusal;
      ASSERT_TRUE(r.end.Finished) << r.end.ExceptionMsg;
      const testmedia::Decoded d = testmedia::DecodeAll(out);
      const testmedia::Decoded::Stream* v = d.Find("video");
      ASSERT_NE(v, nullptr);
      rate[i] = BitsPerSecond(*v);
      if (c.sei && i == 0) {
        EXPECT_NE(Bytes(out).find(c.sei), std::string::npos);
      }
    }
    // The level, not a target, decides the size: the better level spends
    // far more on the same pictures.
    EXPECT_GT(rate[0], 2.0 * rate[1]) << rate[0] << " " << rate[1];
  }
}

TEST(TodaysFormats, ABitRateItemGivesThatBitRateWithinTenPercent) {
  for (int code : TodaysCodes(false)) {
    SCOPED_TRACE(code);
    const TOutputOptions o = harness::CatalogueRecord(code, {{ChoiceKind::VideoBitrate, "1000 kbps"}});
    // The item text must become 1,000,000 bits per second in the record before the output is
    // measured against it.
    ASSERT_EQ(o.VideoBitrate, 1000000);
    const std::string out = testmedia::FreshDir("bitrate") + "/out" + harness::OutputExt(code);
    const harness::Converted r = harness::Convert(testmedia::Busy(), out, o);
    ASSERT_TRUE(r.added) << r.refusal;
    ASSERT_TRUE(r.end.Finished) << r.end.ExceptionMsg;
    const testmedia::Decoded d = testmedia::DecodeAll(out);
    const testmedia::Decoded::Stream* v = d.Find("video");
    ASSERT_NE(v, nullptr);
    // 100000 is ten percent of the 1,000,000 target.
    EXPECT_NEAR(BitsPerSecond(*v), 1000000, 100000);
  }
}

}  // namespace
