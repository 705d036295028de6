// Conversions with particular inputs and particular fields of the records:
// odd sizes, surround sound, streams without a length, formats that change
// on the way, start and length, metadata, filters, volume, the x264 preset,
// tags, the real-time preview.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/macros.h>
}

#include "tests/engine/engine_harness.h"
#include "tests/engine/test_media.h"

namespace fs = std::filesystem;

namespace {

using catalogue::ChoiceKind;

// Pairs the harness's report of the task (whether it was added, its progress reports, how it
// ended) with the decode of the file it wrote, so a test can check both.
struct Result {
  harness::Converted run;
  testmedia::Decoded out;
};

// Converts and decodes the output; fails the test when the task did not finish.
Result ConvertOk(const std::string& input, const std::string& name, const TOutputOptions& o,
                 const TInputOptions& in = InitInputOptions()) {
  Result r;
  const std::string out = testmedia::FreshDir("conv") + "/" + name;
  r.run = harness::Convert(input, out, o, in);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
  // void; after a failure the decode below still runs and adds its own messages.
  EXPECT_TRUE(r.run.added) << r.run.refusal;
  EXPECT_TRUE(r.run.end.Finished) << r.run.end.ExceptionMsg;
  r.out = testmedia::DecodeAll(out);
  EXPECT_TRUE(r.out.opened) << r.out.error;
  // Every decoded stream must yield at least one frame and no decode errors, so an output with an
  // empty or broken stream fails here even when the test never looks at that stream.
  for (const auto& s : r.out.streams) {
    EXPECT_GT(s.frames, 0) << s.kind;
    EXPECT_EQ(s.errors, 0) << s.kind;
  }
  return r;
}

// Returns a reference even when the kind is missing: the static default Stream stands in, so
// callers' checks read its default fields instead of dereferencing null, and the absence is
// already reported above.
const testmedia::Decoded::Stream& Get(const Result& r, const std::string& kind) {
  static const testmedia::Decoded::Stream none;
  const testmedia::Decoded::Stream* s = r.out.Find(kind);
  EXPECT_NE(s, nullptr) << "no " << kind;
  return s ? *s : none;
}

TEST(Conversion, OddPictureSizesAreRoundedForFourTwoZeroEncoders) {
  struct Case {
    int format;
    int width, height;
  } cases[] = {{1002, 160, 120}, {1001, 160, 120}, {10, 160, 120}, {14, 320, 240}};
  for (const Case& c : cases) {
    // The output extension comes from the format's own record, so the file name and the container
    // agree for each case.
    const Result r = ConvertOk(testmedia::OddSize(), "odd" + harness::OutputExt(c.format), harness::CatalogueRecord(c.format));
    const auto& v = Get(r, "video");
    EXPECT_EQ(v.width, c.width) << c.format;
    EXPECT_EQ(v.height, c.height) << c.format;
  }
}

TEST(Conversion, ChannelsAreMixedToWhatTheFormatAndEncoderTake) {
  struct Case {
    std::string input;
    const char* name;
    TOutputOptions record;
    int channels;
  } cases[] = {
      {testmedia::Surround(), "down.mp3", harness::CatalogueRecord(100), 2},
      {testmedia::Surround(), "kept.ac3", InitOutputOptions(), 6},      // as the source
      {testmedia::Surround(), "lame.mp3", InitOutputOptions(), 2},      // LAME takes two at most
      {testmedia::Surround(), "one.amr", harness::CatalogueRecord(112), 1},
      {testmedia::OddSize(), "up.mp3", harness::CatalogueRecord(100), 2},  // a mono input
      {testmedia::OddSize(), "svcd.mpg", harness::CatalogueRecord(12), 2},  // discs raise mono
  };
  // The two cases built on InitOutputOptions differ only in the output name, so their expected
  // channel counts (6 for .ac3, 2 for .mp3) rest on the name's extension alone.
  for (const Case& c : cases) {
    const Result r = ConvertOk(c.input, c.name, c.record);
    EXPECT_EQ(Get(r, "audio").channels, c.channels) << c.name;
  }
}

TEST(Conversion, AStreamWithoutLengthConvertsWithProgressButNoPercentage) {
  const Result r = ConvertOk(testmedia::RawStream(), "raw.mp4", harness::CatalogueRecord(1001));
  ASSERT_FALSE(r.run.progress.empty());
  // A TotalDuration of zero or below in every report shows that no length was known, so no
  // percentage can be worked out, while CurrentDuration and CurrentSize still grow.
  for (const TProgressInfo& p : r.run.progress) EXPECT_LE(p.TotalDuration, 0);
  EXPECT_NEAR(r.run.progress.back().CurrentDuration / 1e6, 1.0, 0.1);
  EXPECT_GT(r.run.progress.back().CurrentSize, 0);
  // The count is exact, so a single dropped or repeated picture fails the test.
  EXPECT_EQ(Get(r, "video").frames, 25);
}

// TimeStart and TimeLength are in microseconds, so this cuts one second starting half a second
// into the clip; the output's timestamps begin at zero, so both streams should end near 1.0 s.
TEST(Conversion, StartOffsetsAndLengthCutTheInput) {
  TOutputOptions o = harness::CatalogueRecord(1001);
  o.TimeStart = 500000;
  o.TimeLength = 1000000;
  Result r = ConvertOk(testmedia::Clip(), "cut.mp4", o);
  EXPECT_NEAR(Get(r, "video").lastEnd / 1e6, 1.0, 0.08);
  EXPECT_NEAR(Get(r, "audio").lastEnd / 1e6, 1.0, 0.08);
  ASSERT_FALSE(r.run.progress.empty());
  // The progress total equals the requested length exactly, not the input's length, so a
  // percentage measures against the cut.
  EXPECT_EQ(r.run.progress.back().TotalDuration, 1000000);

  TInputOptions in;
  in.TimeStart = 1500000;  // the input's own start offset: half a second left
  // Starting 1.5 s into the clip with half a second left means the clip is two seconds long; the
  // output and the progress total should both come to about 0.5 s.
  r = ConvertOk(testmedia::Clip(), "tail.mkv", harness::CatalogueRecord(5), in);
  EXPECT_NEAR(Get(r, "video").lastEnd / 1e6, 0.5, 0.08);
  EXPECT_NEAR(r.run.progress.back().TotalDuration / 1e6, 0.5, 0.01);
}

TEST(Conversion, CopiedTimestampsKeepTheInputsTimes) {
  TOutputOptions o = harness::CatalogueRecord(5);  // Matroska keeps any start
  o.TimeStart = 1000000;
  o.CopyTimestamp = true;
  const Result r = ConvertOk(testmedia::Clip(), "copyts.mkv", o);
  EXPECT_NEAR(r.out.start / 1e6, 1.0, 0.05);
  EXPECT_NEAR(Get(r, "video").lastEnd / 1e6, 1.0, 0.08);
  // The same one-second start without copying: the output is shifted back so that it begins at
  // zero.
  o.CopyTimestamp = false;
  EXPECT_NEAR(ConvertOk(testmedia::Clip(), "shifted.mkv", o).out.start / 1e6, 0.0, 0.05);
}

TEST(Conversion, VariableRateKeepsThePicturesAsTheyComeAndConstantRateFillsGaps) {
  // 50 pictures at 25 a second with half a second missing in the middle.
  const std::string input = testmedia::FreshDir("gap") + "/gap.mkv";
  // setpts adds 12 frame slots to every picture from the 25th on: the pictures cover 0 to
  // (49+12)/25 = 2.44 s, with 12 slots empty after the first second.
  ASSERT_TRUE(testmedia::Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=2 "
                                "-vf setpts='(N+gte(N\\,25)*12)/25/TB' -c:v mpeg4 '" + input + "'"));
  TOutputOptions o = harness::CatalogueRecord(5);
  o.FrameRate = "";  // as the source
  o.VideoSyncMethod = 2;
  EXPECT_EQ(Get(ConvertOk(input, "vfr.mkv", o), "video").frames, 50);
  o.VideoSyncMethod = -1;  // constant rate: the gap is filled
  // 50 pictures plus the 12 empty slots filled at 25 a second give 62.
  EXPECT_EQ(Get(ConvertOk(input, "cfr.mkv", o), "video").frames, 62);
}

TEST(Conversion, APictureAndASoundWhoseFormatChangesOnTheWayKeepTheOutputAsItBegan) {
  // One second of 320x240 with 44.1 kHz stereo, then one of 160x120 with
  // 48 kHz mono, in one transport stream.
  const std::string dir = testmedia::FreshDir("changing");
  // -output_ts_offset starts b.ts at one second, so its timestamps follow on from a.ts when the
  // two files are joined.
  const auto part = [&](const char* name, const char* size, int rate, int channels, const char* offset) {
    return testmedia::Ffmpeg(std::string("-f lavfi -i testsrc=size=") + size + ":rate=25:duration=1 -f lavfi -i sine=sample_rate=" +
                             std::to_string(rate) + ":duration=1 -ac " + std::to_string(channels) +
                             " -c:v mpeg2video -c:a mp2 -output_ts_offset " + offset + " -f mpegts '" + dir + "/" + name + "'");
  };
  ASSERT_TRUE(part("a.ts", "320x240", 44100, 2, "0"));
  ASSERT_TRUE(part("b.ts", "160x120", 48000, 1, "1"));
  const std::string input = dir + "/changing.ts";
  {
    std::ofstream out(input, std::ios::binary);
    for (const char* name : {"a.ts", "b.ts"}) {
      std::ifstream in(dir + "/" + name, std::ios::binary);
      out << in.rdbuf();
    }
  }
  TOutputOptions o = harness::CatalogueRecord(5);
  o.FrameRate = "";  // all as the source
  o.FrameSize = "";
  o.AudioChannels = -1;
  o.AudioSampleRate = -1;
  const Result r = ConvertOk(input, "changing.mkv", o);
  const auto& v = Get(r, "video");
  // The expected size and channel count are those of the first part, 320x240 and stereo, although
  // the second part is 160x120 mono.
  EXPECT_EQ(v.width, 320);
  EXPECT_EQ(v.height, 240);
  EXPECT_EQ(v.frames, 50);  // none lost where the graph is set up anew
  const auto& a = Get(r, "audio");
  EXPECT_EQ(a.channels, 2);
  // The sound runs across both parts, about two seconds in all.
  EXPECT_NEAR(a.lastEnd / 1e6, 2.0, 0.1);
}

TEST(Conversion, SubtitlesAreCopiedWhereTheContainerHoldsThem) {
  const std::string dir = testmedia::FreshDir("subs");
  // A single SRT cue, shown from 0.2 s to 1.5 s.
  std::ofstream(dir + "/s.srt") << "1\n00:00:00,200 --> 00:00:01,500\nHello\n\n";
  const std::string input = dir + "/with-subs.mkv";
  ASSERT_TRUE(testmedia::Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -i '" + dir +
                                "/s.srt' -c:v mpeg4 -c:s srt '" + input + "'"));
  // Gives -1 when the file won't open, so a missing output differs from a file with no subtitle
  // streams.
  auto subtitleStreams = [](const std::string& path) {
    AVFormatContext* ic = nullptr;
    if (avformat_open_input(&ic, path.c_str(), nullptr, nullptr) < 0) return -1;
    avformat_find_stream_info(ic, nullptr);
    int n = 0;
    for (unsigned i = 0; i < ic->nb_streams; ++i) n += ic->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE;
    avformat_close_input(&ic);
    return n;
  };
  TOutputOptions o = harness::CatalogueRecord(5);  // Matroska
  ASSERT_TRUE(harness::Convert(input, dir + "/out.mkv", o).end.Finished);
  EXPECT_EQ(subtitleStreams(dir + "/out.mkv"), 1);
  o.DisableSubtitle = true;
  ASSERT_TRUE(harness::Convert(input, dir + "/none.mkv", o).end.Finished);
  EXPECT_EQ(subtitleStreams(dir + "/none.mkv"), 0);
  ASSERT_TRUE(harness::Convert(input, dir + "/out.avi", harness::CatalogueRecord(0)).end.Finished);
  EXPECT_EQ(subtitleStreams(dir + "/out.avi"), 0);  // AVI holds no subtitles: left out
}

TEST(Conversion, MetadataAndLanguagesAreWritten) {
  TOutputOptions o = harness::CatalogueRecord(1001);
  o.Info.Title = "Quorvane";
  o.Info.Author = "The author";
  o.Info.Album = "An album";
  o.Info.Comment = "A comment";
  o.Info.Year = 2009;
  o.AudioLanguage = "eng";
  o.VideoLanguage = "fra";
  const Result r = ConvertOk(testmedia::Clip(), "tags.mp4", o);
  // MP4's metadata keys differ from the record's field names: Author is read back as "artist", and
  // the integer Year as the string "2009" under "date".
  EXPECT_EQ(r.out.metadata.at("title"), "Quorvane");
  EXPECT_EQ(r.out.metadata.at("artist"), "The author");
  EXPECT_EQ(r.out.metadata.at("album"), "An album");
  EXPECT_EQ(r.out.metadata.at("comment"), "A comment");
  EXPECT_EQ(r.out.metadata.at("date"), "2009");
  // Languages are given and read back as three-letter ISO 639-2 codes.
  EXPECT_EQ(Get(r, "audio").language, "eng");
  EXPECT_EQ(Get(r, "video").language, "fra");
}

TEST(Conversion, CropAndFilterChainShapeThePicture) {
  TOutputOptions o = harness::CatalogueRecord(1001);  // keeps the source's size
  o.CropLeft = 40;
  o.CropRight = 40;
  o.CropTop = 20;
  Result r = ConvertOk(testmedia::Clip(), "crop.mp4", o);
  // 40 + 40 off the sides and 20 off the top leave 240x220, which implies a 320x240 source.
  EXPECT_EQ(Get(r, "video").width, 240);
  EXPECT_EQ(Get(r, "video").height, 220);

  // The record is reset so the crop does not carry over into the filter case.
  o = harness::CatalogueRecord(1001);
  // An ffmpeg filter chain: hflip keeps the size, and scale then sets the final 100x80.
  o.VideoFilters = "hflip,scale=w=100:h=80";
  r = ConvertOk(testmedia::Clip(), "filters.mp4", o);
  EXPECT_EQ(Get(r, "video").width, 100);
  EXPECT_EQ(Get(r, "video").height, 80);
}

// A phone's film stores its turn beside sideways pictures. The output stands
// upright, as the ffmpeg tool (the judge here) makes it.
TEST(Conversion, TurnedPicturesComeOutUpright) {
  for (const char* rotate : {"90", "180", "270"}) {
    const std::string dir = testmedia::FreshDir("turned");
    const std::string input = dir + "/turned.mp4";
    // The turn is stored when the pictures are copied, not when encoded.
    ASSERT_TRUE(testmedia::Ffmpeg("-f lavfi -i color=c=black:size=160x96:rate=25:duration=0.4 "
                                  "-vf drawbox=x=0:y=0:w=80:h=48:color=white:t=fill -c:v mpeg4 '" + dir + "/upright.mp4'"));
    ASSERT_TRUE(testmedia::Ffmpeg("-i '" + dir + "/upright.mp4' -c copy -metadata:s:v rotate=" + std::string(rotate) +
                                  " '" + input + "'"));
    // The ffmpeg tool turns pictures by their stored rotation when it re-encodes, so this output
    // is the reference.
    ASSERT_TRUE(testmedia::Ffmpeg("-i '" + input + "' -c:v mpeg4 -an '" + dir + "/judge.mp4'"));
    const auto judge = testmedia::DecodeAll(dir + "/judge.mp4");
    const Result r = ConvertOk(input, std::string("ours-") + rotate + ".mp4", harness::CatalogueRecord(1001));
    ASSERT_NE(judge.Find("video"), nullptr);
    const auto& j = *judge.Find("video");
    const auto& v = Get(r, "video");
    // For 90 and 270 the judge's size is 96x160, so these checks catch a turn that was skipped.
    EXPECT_EQ(v.width, j.width) << rotate;
    EXPECT_EQ(v.height, j.height) << rotate;
    EXPECT_NE(j.brightQuarter, 0) << rotate << ": the judge turned it";
    EXPECT_EQ(v.brightQuarter, j.brightQuarter) << rotate;
  }
}

// 256 stands for the unchanged level: 512/256 = 2 should double the peak and 64/256 = 0.25 should
// quarter it.
TEST(Conversion, VolumeOf256LeavesTheSoundAndOthersScaleIt) {
  TOutputOptions o = harness::CatalogueRecord(102);  // WAV: no coding loss
  const double same = Get(ConvertOk(testmedia::Tone(), "same.wav", o), "audio").peak;
  o.AudioVolume = 512;
  const double louder = Get(ConvertOk(testmedia::Tone(), "louder.wav", o), "audio").peak;
  o.AudioVolume = 64;
  const double softer = Get(ConvertOk(testmedia::Tone(), "softer.wav", o), "audio").peak;
  // Guards against a near-silent tone, for which the ratios below would mean nothing.
  ASSERT_GT(same, 0.05);
  EXPECT_NEAR(louder / same, 2.0, 0.05);
  EXPECT_NEAR(softer / same, 0.25, 0.02);
}

TEST(Conversion, TheX264PresetReachesTheEncoder) {
  const std::string dir = testmedia::FreshDir("x264");
  const harness::Converted c = harness::Convert(testmedia::Clip(), dir + "/x.mp4", harness::CatalogueRecord(1002));
  ASSERT_TRUE(c.end.Finished) << c.end.ExceptionMsg;
  // x264 writes its settings into the stream.
  std::ifstream f(dir + "/x.mp4", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // x264 stores a text block in the stream beginning "x264 - core", with its options separated by
  // spaces and ended by a NUL.
  const size_t at = bytes.find("x264 - core");
  ASSERT_NE(at, std::string::npos);
  // If no NUL follows, find returns npos and substr takes the rest of the file.
  const std::string settings = bytes.substr(at, bytes.find('\0', at) - at);
  for (const char* s : {"cabac=1", "deblock=1:0:0", "analyse=0x3:0x113", "me=hex", "subme=7", "me_range=16",
                        "chroma_me=1", "trellis=1", "8x8dct=1", "fast_pskip=1", "mixed_ref=1", "ref=3",
                        "bframes=3", "b_adapt=1", "direct=1", "weightb=1", "weightp=2", "keyint=250",
                        "keyint_min=25", "scenecut=40", "qcomp=0.60", "qpmin=10", "qpmax=51", "qpstep=4",
                        "ip_ratio=1.41", "bitrate=1200"})
    EXPECT_NE(settings.find(std::string(" ") + s + " "), std::string::npos) << s << " not in: " << settings;
}

TEST(Conversion, FourCharacterTagsAreWritten) {
  const Result xvid = ConvertOk(testmedia::Clip(), "xvid.avi", harness::CatalogueRecord(0));
  // MKTAG packs four characters into the 32-bit little-endian code that the container stores.
  EXPECT_EQ(Get(xvid, "video").tag, MKTAG('X', 'V', 'I', 'D'));
  const Result divx = ConvertOk(testmedia::Clip(), "divx.avi", harness::CatalogueRecord(2));
  EXPECT_EQ(Get(divx, "video").tag, MKTAG('D', 'X', '5', '0'));
}

TEST(Conversion, ExtraOptionsReachTheEncoder) {
  TOutputOptions o = harness::CatalogueRecord(1002);
  // Options are one key=value per line; bf=0 turns up in x264's text as bframes=0, and x264-params
  // passes keyint=10 through as is.
  o.ExtOptions = "bf=0\nx264-params=keyint=10";
  const std::string dir = testmedia::FreshDir("extra");
  ASSERT_TRUE(harness::Convert(testmedia::Clip(), dir + "/e.mp4", o).end.Finished);
  std::ifstream f(dir + "/e.mp4", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find(" bframes=0 "), std::string::npos);
  EXPECT_NE(bytes.find(" keyint=10 "), std::string::npos);
}

TEST(Conversion, ThePreviewOffersConvertedPicturesOnlyWhenOn) {
  for (bool on : {true, false}) {
    // A new engine for each pass, so pictures from the pass with preview on don't show up in the
    // pass with it off.
    harness::Engine e;
    e.engine.SetPreview(on);
    const std::string dir = testmedia::FreshDir("preview");
    const int t = e.Add(testmedia::Long(3), dir + "/p.mp4", harness::CatalogueRecord(1000));
    // Add gives a negative index when the task is refused, with the reason left in e.error.
    ASSERT_GE(t, 0) << e.error;
    ASSERT_TRUE(e.Run(1));
    EXPECT_TRUE(e.EndOf(t).Finished);
    if (!on) {
      EXPECT_TRUE(e.previews.empty());
      continue;
    }
    ASSERT_FALSE(e.previews.empty());
    for (const TPreviewFrame& f : e.previews) {
      EXPECT_EQ(f.TaskIndex, t);
      EXPECT_EQ(f.Width, 320);  // the converted size, not the input's 160x120
      EXPECT_EQ(f.Height, 240);
      // Packed RGB is three bytes per pixel: 320 × 240 × 3 = 230400 bytes.
      ASSERT_EQ(f.Rgb.size(), size_t(f.Width) * f.Height * 3);
    }
    // testsrc draws colour bars: the picture is no flat field.
    const auto& rgb = e.previews.front().Rgb;
    // adjacent_find with not_equal_to stops at the first pair of differing neighbouring bytes;
    // reaching end would mean every byte is equal.
    EXPECT_NE(std::adjacent_find(rgb.begin(), rgb.end(), std::not_equal_to<>()), rgb.end());
  }
}

}  // namespace
