// What SetOutputFile accepts and refuses, and how a record becomes the plan
// of its conversion (disc presets merged, limits giving way).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ffmpeg_vcl.h"
#include "engine/output_plan.h"
#include "engine/probe.h"
#include "tests/engine/engine_harness.h"
#include "tests/engine/test_media.h"

namespace fs = std::filesystem;

namespace {

// Probes a file and returns its stream description; a load failure fails the test, but the
// returned info is still used.
TFileStreamInfo InfoOf(const std::string& path) {
  TFFProbe probe;
  EXPECT_TRUE(probe.LoadFile(path)) << probe.LastErrMsg();
  return probe.FileStreamInfo();
}

// A path in the shared test-media folder.
std::string Out(const std::string& name) { return testmedia::Dir() + "/" + name; }

// The plan of a record for the standard clip; fails the test when refused.
TOutputPlan PlanOf(const TOutputOptions& o, const std::string& output) {
  TOutputPlan plan;
  std::string error;
  EXPECT_TRUE(BuildOutputPlan(o, InfoOf(testmedia::Clip()), testmedia::Clip(), output, &plan, &error)) << error;
  return plan;
}

// Linear search for the first pair with the key; "(none)" marks absence, so an unset option reads
// differently from an empty value.
std::string OptionValue(const av::OptionList& list, const std::string& key) {
  for (const auto& [k, v] : list)
    if (k == key) return v;
  return "(none)";
}

class SetOutputFile : public ::testing::Test {
 protected:
  // SetOutputFile's answer for a record: "" when taken, else LastErrMsg.
  std::string Refusal(TOutputOptions o, const std::string& output, const std::string& input = testmedia::Clip()) {
    TInputOptions in;
    // A fresh task for each call, so each case is checked against its own task.
    const int t = engine.AddTask(input, in);
    EXPECT_GE(t, 0) << engine.LastErrMsg();
    // A refused input is reported as such instead of passing for the output's refusal.
    if (t < 0) return "AddTask: " + engine.LastErrMsg();
    return engine.SetOutputFile(t, output, o) ? "" : engine.LastErrMsg();
  }
  TQueueDispatcher dispatcher;
  TFFmpegVCL engine{dispatcher};
};

TEST_F(SetOutputFile, RefusesEachBadFieldWithItsText) {
  struct Case {
    const char* name;
    // Each case edits a fresh InitOutputOptions record through a captureless lambda, which
    // converts to this function pointer.
    void (*edit)(TOutputOptions&);
    const char* output;
    std::string refusal;
  } cases[] = {
      {"frame size of letters", [](TOutputOptions& o) { o.FrameSize = "big"; }, "a.mp4", "Incorrect frame size"},
      {"frame size of zero", [](TOutputOptions& o) { o.FrameSize = "0*240"; }, "a.mp4", "Incorrect frame size"},
      {"frame size half given", [](TOutputOptions& o) { o.FrameSize = "320*"; }, "a.mp4", "Incorrect frame size"},
      {"frame rate", [](TOutputOptions& o) { o.FrameRate = "fast"; }, "a.mp4", "Incorrect frame rate"},
      {"aspect", [](TOutputOptions& o) { o.FrameAspectRatio = "wide"; }, "a.mp4", "Incorrect aspect ratio"},
      {"container", [](TOutputOptions&) {}, "a.qvx", "Unable to find a suitable output format for \""},
      {"forced container", [](TOutputOptions& o) { o.FileFormat = "nope"; }, "a.mp4",
       "Requested output format \"nope\" is not a suitable output format"},
      {"video encoder", [](TOutputOptions& o) { o.VideoCodec = "nope"; }, "a.mp4", "Unknown encoder \"nope\""},
      {"encoder missing from this build", [](TOutputOptions& o) { o.VideoCodec = "vp9"; }, "a.mkv",
       "Encoder \"vp9\" is not available in this FFmpeg build"},
      {"library missing from this build", [](TOutputOptions& o) { o.AudioCodec = "libfdk_aac"; }, "a.mp4",
       "Encoder \"libfdk_aac\" is not available in this FFmpeg build"},
      {"audio encoder as video", [](TOutputOptions& o) { o.VideoCodec = "libmp3lame"; }, "a.mp4",
       "\"libmp3lame\" is not a video encoder"},
      {"codec the container cannot hold", [](TOutputOptions& o) { o.AudioCodec = "wmav2"; }, "a.mp4",
       "The mp4 format cannot hold audio coded by wmav2"},
      {"preset", [](TOutputOptions& o) { o.VideoPreset = "no-such-preset"; }, "a.mp4",
       "File for preset \"no-such-preset\" not found"},
      {"extra option", [](TOutputOptions& o) { o.ExtOptions = "no_such_option=1"; }, "a.mp4",
       "Invalid option \"no_such_option=1\" for the output: Option not found"},
      {"filter chain", [](TOutputOptions& o) { o.VideoFilters = "no_such_filter"; }, "a.mp4",
       "Invalid video filter chain \"no_such_filter\""},
      {"crop", [](TOutputOptions& o) { o.CropLeft = 200, o.CropRight = 200; }, "a.mp4", "Incorrect crop size"},
      {"tag", [](TOutputOptions& o) { o.VideoTag = "XVIDX"; }, "a.avi", "Incorrect video tag \"XVIDX\""},
      {"quality of an encoder without a quality mode", [](TOutputOptions& o) { o.VideoCodec = "mpeg4", o.VideoQuality = 5; },
       "a.mp4", "The mpeg4 encoder has no constant-quality mode: choose a bit rate"},
      {"quality beyond the scale", [](TOutputOptions& o) { o.VideoCodec = "libx265", o.VideoQuality = 52; }, "a.mkv",
       "Quality level 52 is outside the range 0 to 51 of the libx265 encoder"},
      {"quality zero of SVT-AV1", [](TOutputOptions& o) { o.VideoCodec = "libsvtav1", o.VideoQuality = 0; }, "a.webm",
       "Quality level 0 is outside the range 1 to 63 of the libsvtav1 encoder"},
  };
  for (const Case& c : cases) {
    TOutputOptions o = InitOutputOptions();
    c.edit(o);
    const std::string refusal = Refusal(o, Out(c.output));
    // Only the start is compared: several refusals go on after the fixed text with the output name
    // or the library's error.
    EXPECT_EQ(refusal.substr(0, c.refusal.size()), c.refusal) << c.name << ": " << refusal;
  }
}

TEST_F(SetOutputFile, AnAudioFormatNeedsSoundInTheInput) {
  // An input whose lack of sound is refused for format 100's audio-only output.
  const std::string silent = testmedia::RawStream();
  EXPECT_EQ(Refusal(harness::CatalogueRecord(100), Out("silent.mp3"), silent),
            "The input has no audio stream for this audio output");
}

TEST_F(SetOutputFile, NeverWritesOverItsOwnInput) {
  // The input copied to a folder of its own, reached by other spellings.
  const std::string dir = testmedia::FreshDir("own-input");
  const std::string input = dir + "/clip.mp4";
  fs::copy_file(testmedia::Clip(), input);
  fs::create_hard_link(input, dir + "/link.mp4");
  // The same file by its plain path, with "./", through ".." back into its own folder, and through
  // a hard link; each must be recognised as the input.
  for (const std::string& out : {input, dir + "/./clip.mp4", dir + "/../" + fs::path(dir).filename().string() + "/clip.mp4",
                                 dir + "/link.mp4"}) {
    const std::string refusal = Refusal(harness::CatalogueRecord(1), out, input);
    EXPECT_NE(refusal.find("is the input file itself"), std::string::npos) << out << ": " << refusal;
  }
  // The folder itself as output is refused with the system's directory error.
  EXPECT_NE(Refusal(harness::CatalogueRecord(1), dir, input).find("Is a directory"), std::string::npos);
}

TEST_F(SetOutputFile, FillsAnEmptyFileNameAndTakesTheCataloguesNames) {
  TInputOptions in;
  const int t = engine.AddTask(testmedia::Clip(), in);
  ASSERT_GE(t, 0);
  // AddTask writes the path into the input record's empty FileName.
  EXPECT_EQ(in.FileName, testmedia::Clip());
  TOutputOptions o = harness::CatalogueRecord(300);  // libx264 + "libfaac"
  ASSERT_TRUE(engine.SetOutputFile(t, Out("ipod.mp4"), o)) << engine.LastErrMsg();
  // SetOutputFile writes back into the record the output path and the preset name the catalogue
  // gives.
  EXPECT_EQ(o.FileName, Out("ipod.mp4"));
  EXPECT_EQ(o.VideoPreset, "libx264-default");
  // FileInfoText starts with the probe's description of the input; an index past the last task
  // gives an empty text.
  EXPECT_EQ(engine.FileInfoText(t).rfind("Input #0, matroska,webm", 0), 0u);
  EXPECT_EQ(engine.FileInfoText(t + 1), "");
}

TEST_F(SetOutputFile, AnInvalidLineOfAPresetFileFailsWithTheInvalidOptionText) {
  const std::string dir = testmedia::FreshDir("presets");
  // The comment line is skipped and bf=2 is valid, so the refusal must name the third line and the
  // encoder.
  std::ofstream(dir + "/bad.ffpreset") << "# a comment\nbf=2\nno_such_x264_option=1\n";
  // A blank line in a preset file is accepted.
  std::ofstream(dir + "/good.ffpreset") << "bf=0\n\nrefs=2\n";
  TOutputOptions o = harness::CatalogueRecord(1002);
  o.VideoPreset = dir + "/bad.ffpreset";
  EXPECT_EQ(Refusal(o, Out("bad.mp4")).rfind("Invalid option \"no_such_x264_option=1\" for libx264: ", 0), 0u);
  o.VideoPreset = dir + "/good.ffpreset";
  EXPECT_EQ(Refusal(o, Out("good.mp4")), "");
}

TEST_F(SetOutputFile, KnowsNoTaskOutsideItsList) {
  TOutputOptions o = InitOutputOptions();
  // No task was added, so index 0 is already outside the list.
  EXPECT_FALSE(engine.SetOutputFile(0, Out("a.mp3"), o));
  EXPECT_EQ(engine.LastErrMsg(), "Invalid task index 0");
  EXPECT_FALSE(engine.RemoveTask(3));
}

TEST(LoadAVLib, ChecksTheLinkedLibrariesOnce) {
  TQueueDispatcher dispatcher;
  TFFmpegVCL engine(dispatcher);
  // The path given to LoadAVLib does not matter: loading succeeds and leaves no error text.
  EXPECT_FALSE(engine.AVLibLoaded());
  EXPECT_TRUE(engine.LoadAVLib("/nowhere/LibAV")) << engine.LastErrMsg();
  EXPECT_TRUE(engine.AVLibLoaded());
  EXPECT_EQ(engine.LastErrMsg(), "");
}

TEST(AddTask, RefusesWhatIsNoMediaWithFfmpegsText) {
  TQueueDispatcher dispatcher;
  TFFmpegVCL engine(dispatcher);
  struct Case {
    std::string path, error;
  } cases[] = {{testmedia::Dir() + "/missing.avi", "No such file or directory"},
               {testmedia::Empty(), "Invalid data found when processing input"},
               {testmedia::Text(), "Invalid data found when processing input"},
               {testmedia::Pipe(), "Not a regular file: a pipe, a socket or a device cannot be read as media"}};
  for (const Case& c : cases) {
    TInputOptions in;
    EXPECT_EQ(engine.AddTask(c.path, in), -1) << c.path;
    EXPECT_EQ(engine.LastErrMsg(), c.error) << c.path;
  }
  // Refused inputs never enter the task list.
  EXPECT_EQ(engine.TaskCount(), 0);
  TInputOptions forced;
  forced.FileFormat = "nope";
  EXPECT_EQ(engine.AddTask(testmedia::Clip(), forced), -1);
  EXPECT_EQ(engine.LastErrMsg(), "Unknown input format: \"nope\"");
  TInputOptions program;
  program.ProgramID = 7;
  // A ProgramID of 7 is refused for the clip as well; its message is not checked.
  EXPECT_EQ(engine.AddTask(testmedia::Clip(), program), -1);
}

TEST(AddTask, RemoveTaskMovesLaterTasksDown) {
  TQueueDispatcher dispatcher;
  TFFmpegVCL engine(dispatcher);
  TInputOptions a, b, c;
  // Indices are handed out in order from 0.
  ASSERT_EQ(engine.AddTask(testmedia::Clip(), a), 0);
  ASSERT_EQ(engine.AddTask(testmedia::Tone(), b), 1);
  ASSERT_EQ(engine.AddTask(testmedia::Surround(), c), 2);
  EXPECT_TRUE(engine.RemoveTask(1));
  EXPECT_EQ(engine.TaskCount(), 2);
  // After task 1 is removed, the former task 2 answers at index 1.
  EXPECT_NE(engine.FileInfoText(1).find(testmedia::Surround()), std::string::npos);
  engine.ClearTasks();
  EXPECT_EQ(engine.TaskCount(), 0);
}

TEST(OutputPlan, LibfaacIsFfmpegsNativeAac) {
  const TOutputPlan plan = PlanOf(harness::CatalogueRecord(103), Out("p.aac"));
  ASSERT_TRUE(plan.audio.enabled);
  // The catalogue's libfaac name resolves to the aac encoder, and the .aac output to the adts
  // muxer.
  EXPECT_STREQ(plan.audio.codec->name, "aac");
  EXPECT_FALSE(plan.video.enabled);  // an audio format
  EXPECT_STREQ(plan.format->name, "adts");
}

TEST(OutputPlan, FieldsAsTheRecordGivesThem) {
  TOutputOptions o = InitOutputOptions();
  o.VideoCodec = "mpeg4";
  o.FrameSize = "320*240";
  // The decimal 29.97 becomes the exact rational 30000/1001 in the plan.
  o.FrameRate = "29.97";
  o.FrameAspectRatio = "16:9";
  o.VideoBitrate = 700000;
  o.VideoMaxRate = 900000;
  o.VideoBufSize = 1000000;
  o.GroupPictureSize = 30;
  o.AudioCodec = "libfaac";
  o.AudioSampleRate = 22050;
  o.AudioChannels = 1;
  o.AudioBitrate = 64000;
  // Volume is in 256ths: 512 gives a factor of 2.0, and 256 gives 1.0 in the next test.
  o.AudioVolume = 512;
  o.VideoTag = "XVID";
  o.TimeStart = 500000;
  o.TimeLength = 1000000;
  o.Info.Title = "Title";
  o.Info.Year = 2009;
  // The .5 of a day is the noon written out in creation_time below.
  o.Info.TimeStamp = 40179.5;  // 2010-01-01 12:00
  const TOutputPlan p = PlanOf(o, Out("f.avi"));
  EXPECT_STREQ(p.format->name, "avi");
  EXPECT_EQ(p.video.width, 320);
  EXPECT_EQ(p.video.height, 240);
  EXPECT_EQ(av_cmp_q(p.video.frameRate, AVRational{30000, 1001}), 0);
  EXPECT_EQ(av_cmp_q(p.video.aspect, AVRational{16, 9}), 0);
  EXPECT_EQ(p.video.bitRate, 700000);
  EXPECT_EQ(p.video.maxRate, 900000);
  EXPECT_EQ(p.video.bufSize, 1000000);
  EXPECT_EQ(p.video.gop, 30);
  // MKTAG packs the four characters into one integer, the first letter in the lowest byte.
  EXPECT_EQ(p.video.tag, MKTAG('X', 'V', 'I', 'D'));
  EXPECT_EQ(p.audio.sampleRate, 22050);
  EXPECT_EQ(p.audio.channels, 1);
  EXPECT_EQ(p.audio.bitRate, 64000);
  EXPECT_DOUBLE_EQ(p.audio.volume, 2.0);
  EXPECT_EQ(p.start, 500000);
  EXPECT_EQ(p.length, 1000000);
  EXPECT_EQ(OptionValue(p.metadata, "title"), "Title");
  EXPECT_EQ(OptionValue(p.metadata, "date"), "2009");
  EXPECT_EQ(OptionValue(p.metadata, "creation_time"), "2010-01-01T12:00:00.000000Z");
  EXPECT_EQ(OptionValue(p.metadata, "album"), "(none)");  // unset values are not written
}

TEST(OutputPlan, UnsetAndVolume256MeanAsTheSource) {
  TOutputOptions o = InitOutputOptions();
  o.AudioVolume = 256;
  // Negative bit rates count as unset and come out as 0.
  o.VideoBitrate = -1000;
  o.AudioBitrate = -1;
  const TOutputPlan p = PlanOf(o, Out("u.mkv"));
  // Zero below means as the source: no size, rate, bit rate, sample rate or channel count is
  // forced.
  EXPECT_EQ(p.video.width, 0);
  EXPECT_EQ(p.video.frameRate.num, 0);
  EXPECT_EQ(p.video.bitRate, 0);
  EXPECT_EQ(p.audio.bitRate, 0);
  EXPECT_EQ(p.audio.sampleRate, 0);
  EXPECT_EQ(p.audio.channels, 0);
  EXPECT_DOUBLE_EQ(p.audio.volume, 1.0);
  EXPECT_EQ(p.start, 0);
  EXPECT_EQ(p.length, 0);
}

TEST(OutputPlan, DiscPresetFillsWhatTheRecordLeavesOpen) {
  TOutputOptions o = InitOutputOptions();
  // Only target and norm are set, so every value checked below comes from the VCD PAL preset.
  o.TargetType = TOptionTargetType::ttVCD;
  o.NormType = TOptionNormType::ntPAL;
  const TOutputPlan p = PlanOf(o, Out("disc.mpg"));
  EXPECT_STREQ(p.format->name, "vcd");
  EXPECT_STREQ(p.video.codec->name, "mpeg1video");
  EXPECT_STREQ(p.audio.codec->name, "mp2");
  EXPECT_EQ(p.video.width, 352);
  EXPECT_EQ(p.video.height, 288);
  EXPECT_EQ(av_cmp_q(p.video.frameRate, AVRational{25, 1}), 0);
  EXPECT_EQ(p.video.gop, 15);
  EXPECT_EQ(p.video.bitRate, 1150000);
  EXPECT_EQ(p.video.minRate, 1150000);
  EXPECT_EQ(p.video.maxRate, 1150000);
  EXPECT_EQ(p.video.bufSize, 327680);
  EXPECT_EQ(av_cmp_q(p.video.aspect, AVRational{4, 3}), 0);
  EXPECT_EQ(p.audio.bitRate, 224000);
  EXPECT_EQ(p.audio.sampleRate, 44100);
  EXPECT_EQ(p.audio.channels, 2);
  // The disc preset's mux options go to the muxer, not to the encoders.
  EXPECT_EQ(OptionValue(p.muxOptions, "packetsize"), "2324");
  EXPECT_EQ(OptionValue(p.muxOptions, "muxrate"), "1411200");
  EXPECT_EQ(OptionValue(p.muxOptions, "preload"), "440000");
}

TEST(OutputPlan, DiscPresetLimitsGiveWayToAnExplicitChoice) {
  // The catalogue's VCD at its default 528 kbps: the preset's fixed 1150 kbps
  // minimum and maximum cannot stand.
  TOutputPlan vcd = PlanOf(harness::CatalogueRecord(13), Out("vcd.mpg"));
  EXPECT_EQ(vcd.video.bitRate, 528000);
  // Minimum and maximum follow the chosen 528000 instead of the preset's 1150000, so the rate
  // stays constant at the choice.
  EXPECT_EQ(vcd.video.minRate, 528000);
  EXPECT_EQ(vcd.video.maxRate, 528000);
  EXPECT_EQ(vcd.video.width, 352);  // 320*240 is no VCD size: the nearest one
  EXPECT_EQ(vcd.video.height, 288);
  // The preset's mux rate stays while the bit rate fits it.
  EXPECT_EQ(OptionValue(vcd.muxOptions, "muxrate"), "1411200");
  // 2000 kbps does not fit the VCD mux rate: the muxer works it out.
  vcd = PlanOf(harness::CatalogueRecord(13, {{catalogue::ChoiceKind::VideoBitrate, "2000 kbps"}}), Out("vcd2.mpg"));
  EXPECT_EQ(vcd.video.maxRate, 2000000);
  // At 2000000 the preset's mux rate is dropped, not kept too small.
  EXPECT_EQ(OptionValue(vcd.muxOptions, "muxrate"), "(none)");

  const TOutputPlan svcd = PlanOf(harness::CatalogueRecord(12), Out("svcd.mpg"));
  EXPECT_STREQ(svcd.format->name, "svcd");
  EXPECT_EQ(svcd.video.maxRate, 2516000);
  // SVCD sets a maximum but no minimum, so its rate may vary below 2516000.
  EXPECT_EQ(svcd.video.minRate, 0);
  EXPECT_EQ(OptionValue(svcd.video.options, "scan_offset"), "1");
  EXPECT_EQ(svcd.audio.channels, 0);    // as the source,
  EXPECT_EQ(svcd.audio.minChannels, 2);  // but mono raised to stereo

  const TOutputPlan dvd = PlanOf(harness::CatalogueRecord(11), Out("dvd.mpg"));
  EXPECT_STREQ(dvd.format->name, "dvd");
  EXPECT_STREQ(dvd.audio.codec->name, "ac3");
  EXPECT_EQ(dvd.video.bitRate, 1200000);
  EXPECT_EQ(dvd.audio.bitRate, 128000);
}

// Whatever the choices, a disc gets the frame rate, picture size, aspect and
// sample rate its players take in the record's norm (PAL here).
TEST(OutputPlan, DiscTargetsTakeOnlyWhatTheirPlayersTake) {
  using K = catalogue::ChoiceKind;
  struct Case {
    int format;
    std::map<K, std::string> choices;
    int width, height;
    AVRational aspect;
    int sampleRate;
  } cases[] = {
      // The DVD's default choices: 704*480 at 29.97 fps, 44100 Hz.
      {11, {}, 704, 576, {16, 9}, 48000},
      {11, {{K::Resolution, "320*240"}, {K::FrameRate, "15.00"}, {K::SampleRate, "22050"}}, 352, 288, {16, 9}, 48000},
      {11, {{K::Resolution, "1920*1080"}, {K::Scaling, "宽屏视频47:20模式"}}, 720, 576, {16, 9}, 48000},
      {11, {{K::Resolution, "保持原分辨率"}, {K::Scaling, "普通视频4:3模式"}}, 720, 576, {4, 3}, 48000},
      {12, {}, 480, 576, {4, 3}, 44100},
      {12, {{K::Resolution, "720*576"}, {K::SampleRate, "48000"}, {K::Scaling, "宽屏视频37:20模式"}}, 480, 576,
       {16, 9}, 44100},
      {13, {}, 352, 288, {4, 3}, 44100},
      {13, {{K::Resolution, "704*576"}, {K::FrameRate, "29.97"}, {K::SampleRate, "32000"}}, 352, 288, {4, 3}, 44100},
  };
  // E.g. DVD at 320*240 gives 352*288, the nearest size by width plus height, and 1920*1080 gives
  // 720*576; a 47:20 or 37:20 choice still gives 16:9; VCD takes only 352*288 at 4:3; DVD always
  // gets 48000 Hz, SVCD and VCD 44100 Hz.
  for (const Case& c : cases) {
    const TOutputPlan p = PlanOf(harness::CatalogueRecord(c.format, c.choices), Out("disc.mpg"));
    // The trace names the format and expected width, so a failing case can be told apart.
    SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.width));
    EXPECT_EQ(p.video.width, c.width);
    EXPECT_EQ(p.video.height, c.height);
    // Every case is PAL, so the rate is 25/1 whatever was chosen.
    EXPECT_EQ(av_cmp_q(p.video.frameRate, AVRational{25, 1}), 0);
    EXPECT_EQ(av_cmp_q(p.video.aspect, c.aspect), 0);
    EXPECT_EQ(p.audio.sampleRate, c.sampleRate);
  }
  // What had to change is said in the log.
  const TOutputPlan dvd = PlanOf(harness::CatalogueRecord(11), Out("dvd.mpg"));
  // The DVD's default choices change rate, size and sample rate, one note each in that order.
  ASSERT_EQ(dvd.notes.size(), 3u);
  EXPECT_EQ(dvd.notes[0], "frame rate 30000/1001 does not suit dvd (PAL): using 25");
  // Width 704 is a DVD size and is kept; only the height moves to PAL's 576.
  EXPECT_EQ(dvd.notes[1], "picture size 704x480 does not suit dvd (PAL): using 704x576");
  EXPECT_EQ(dvd.notes[2], "sample rate 44100 Hz does not suit dvd (PAL): using 48000 Hz");
}

TEST(OutputPlan, TodaysEncodersGetRealTimeSpeedsTheirQualityModeAndThePlayersTag) {
  struct Case {
    const char* codec;
    const char* output;
    int quality;
    av::OptionList speed;
    const char* tag;
  } cases[] = {
      {"libx265", "a.mp4", 28, {{"preset", "faster"}, {"x265-params", "log-level=error"}}, "hvc1"},
      {"libx265", "a.mov", 28, {{"preset", "faster"}, {"x265-params", "log-level=error"}}, "hvc1"},
      {"libx265", "a.mkv", 0, {{"preset", "faster"}, {"x265-params", "log-level=error"}}, ""},
      {"libsvtav1", "a.webm", 35, {{"preset", "10"}}, ""},
      {"libvpx-vp9", "a.webm", 33, {{"deadline", "realtime"}, {"cpu-used", "6"}, {"row-mt", "1"}}, ""},
      {"libx264", "a.mp4", 23, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + " " + c.output);
    TOutputOptions o = InitOutputOptions();
    o.VideoCodec = c.codec;
    o.VideoQuality = c.quality;
    TOutputPlan p = PlanOf(o, Out(c.output));
    av::OptionList expected = c.speed;
    // The quality level reaches the encoder as its crf option, after the speed options.
    expected.emplace_back("crf", std::to_string(c.quality));
    EXPECT_EQ(p.video.options, expected);
    EXPECT_EQ(p.video.quality, c.quality);
    EXPECT_EQ(p.video.bitRate, 0);
    // hvc1 is set for libx265 only in MP4 and MOV; Matroska and the other encoders get no tag.
    EXPECT_EQ(p.video.tag, c.tag[0] ? MKTAG(c.tag[0], c.tag[1], c.tag[2], c.tag[3]) : 0u);

    // A bit rate wins over the level; a preset of the record's own, or its
    // own tag, replaces the engine's.
    o.VideoBitrate = 1000000;
    o.VideoTag = "hev1";
    o.ExtOptions = "g=60";
    p = PlanOf(o, Out(c.output));
    expected = c.speed;
    // Once a bit rate is set, crf is gone and g=60 from ExtOptions follows the speed options.
    expected.emplace_back("g", "60");
    EXPECT_EQ(p.video.options, expected);
    // -1 marks the quality mode as off.
    EXPECT_EQ(p.video.quality, -1);
    EXPECT_EQ(p.video.bitRate, 1000000);
    EXPECT_EQ(p.video.tag, MKTAG('h', 'e', 'v', '1'));
  }
  TOutputOptions o = InitOutputOptions();
  o.VideoCodec = "libx264";
  o.VideoPreset = "libx264-default";
  // With the record's own preset, no preset option of the engine's is added.
  EXPECT_EQ(OptionValue(PlanOf(o, Out("a.mp4")).video.options, "preset"), "(none)");
  o.VideoCodec = "libx265";
  o.VideoPreset = "no-such-preset";
  TOutputPlan plan;
  std::string error;
  // An unknown preset fails BuildOutputPlan itself, not only SetOutputFile.
  EXPECT_FALSE(BuildOutputPlan(o, InfoOf(testmedia::Clip()), testmedia::Clip(), Out("a.mp4"), &plan, &error));
}

TEST(OutputPlan, AnExtraOptionForOneStreamGoesToThatEncoderOnly) {
  TOutputOptions o = InitOutputOptions();
  o.VideoCodec = "libx264";
  o.AudioCodec = "aac";
  // Options are separated by ';' and a :v or :a suffix sends one to the video or audio encoder;
  // movflags, with no suffix, lands in the muxer options.
  o.ExtOptions = "profile:v=high;movflags=+faststart;profile:a=aac_low";
  TOutputPlan p = PlanOf(o, Out("web.mp4"));
  EXPECT_EQ(OptionValue(p.video.options, "profile"), "high");
  EXPECT_EQ(OptionValue(p.audio.options, "profile"), "aac_low");
  EXPECT_EQ(OptionValue(p.muxOptions, "movflags"), "+faststart");
  // Without pictures in the output, the pictures' option has nothing to do.
  o.DisableVideo = true;
  p = PlanOf(o, Out("web.mp4"));
  EXPECT_FALSE(p.video.enabled);
  // The audio encoder still gets its own profile option.
  EXPECT_EQ(OptionValue(p.audio.options, "profile"), "aac_low");
}

TEST(OutputPlan, DisabledStreamsAndContainersWithoutVideo) {
  // Format 1's record with sound turned off keeps its video.
  TOutputOptions o = harness::CatalogueRecord(1);
  o.DisableAudio = true;
  TOutputPlan p = PlanOf(o, Out("noaudio.mp4"));
  EXPECT_TRUE(p.video.enabled);
  EXPECT_FALSE(p.audio.enabled);
  p = PlanOf(InitOutputOptions(), Out("sound.mp3"));  // mp3 holds no video
  EXPECT_FALSE(p.video.enabled);
  EXPECT_TRUE(p.audio.enabled);
}

}  // namespace
