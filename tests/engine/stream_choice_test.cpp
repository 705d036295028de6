// The preview plays the streams the conversion converts: one choice for both,
// in files where a choice by another rule (the first stream, the highest bit
// rate) would take another stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dispatcher.h"
#include "engine/logger.h"
#include "engine/player.h"
#include "engine/probe.h"
#include "tests/engine/engine_harness.h"
#include "tests/engine/test_media.h"

namespace {

// First a small still picture (a cover held for the whole length) at a high
// bit rate, then the real video at a low one.
std::string PictureThenVideo() {
  return testmedia::MadeOnce("picture-then-video.avi",
                             "-f lavfi -i testsrc=size=64x48:rate=25:duration=2 "
                             "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -f lavfi -i sine=duration=2 "
                             "-map 0:v -map 1:v -map 2:a -filter:v:0 trim=end_frame=1,loop=loop=49:size=1 "
                             "-c:v:0 mjpeg -q:v:0 1 -c:v:1 mpeg4 -b:v:1 20k -c:a mp2");
}

// First a mono sound at a high bit rate, then a stereo one; neither marked
// as the default.
std::string MonoThenStereo() {
  return testmedia::MadeOnce("mono-then-stereo.mkv",
                             "-f lavfi -i sine=frequency=300:sample_rate=48000:duration=2 "
                             "-f lavfi -i sine=frequency=600:sample_rate=44100:duration=2 "
                             "-map 0:a -map 1:a -c:a:0 pcm_s16le -c:a:1 mp2 -ac:a:1 2 -b:a:1 64k "
                             "-disposition:a:0 0 -disposition:a:1 0");
}

struct ChoiceCase {
  const char* name;
  std::string (*file)();
  int width, height;  // of the video chosen; -1 without video
  int channels;       // of the sound chosen
};

class StreamChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(StreamChoice, ThePreviewPlaysTheStreamsTheConversionTakes) {
  const ChoiceCase c = GetParam();
  TFFProbe probe;
  ASSERT_TRUE(probe.LoadFile(c.file())) << probe.LastErrMsg();
  const TFileStreamInfo& info = probe.FileStreamInfo();
  ASSERT_GE(info.BestAudioStream, 0);
  EXPECT_EQ(info.Streams[info.BestAudioStream].Channels, c.channels);
  if (c.width > 0) {
    ASSERT_GE(info.BestVideoStream, 0);
    EXPECT_EQ(info.Streams[info.BestVideoStream].Width, c.width);
  }

  // The conversion, keeping sizes and channels as the source has them.
  const std::string out = testmedia::FreshDir(std::string("choice-") + c.name) + "/out.mkv";
  const harness::Converted run = harness::Convert(c.file(), out, InitOutputOptions());
  ASSERT_TRUE(run.end.Finished) << run.refusal << run.end.ExceptionMsg;
  const testmedia::Decoded converted = testmedia::DecodeAll(out);
  ASSERT_NE(converted.Find("audio"), nullptr);
  EXPECT_EQ(converted.Find("audio")->channels, c.channels);
  if (c.width > 0) {
    ASSERT_NE(converted.Find("video"), nullptr);
    EXPECT_EQ(converted.Find("video")->width, c.width);
    EXPECT_EQ(converted.Find("video")->height, c.height);
  }

  // The preview: its frame size, and the streams it says it plays.
  TQueueDispatcher dispatcher;
  TFFLogger logger(dispatcher);
  logger.SetLogLevel(TLogLevel::llDebug);
  std::vector<std::string> lines;
  logger.OnLog = [&](uint32_t, TLogLevel, const std::string& line) { lines.push_back(line); };
  TFFPlayer player(dispatcher);
  int width = -2, height = -2;
  player.OnFileOpen = [&](int64_t, int w, int h, int& sw, int& sh) {
    width = w;
    height = h;
    sw = 80;
    sh = 80;
  };
  ASSERT_TRUE(player.Open(c.file(), nullptr, true)) << player.LastErrMsg();
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);
  const std::string playing = "player: video stream " + std::to_string(info.BestVideoStream) + ", audio stream " +
                              std::to_string(info.BestAudioStream);
  EXPECT_NE(std::find(lines.begin(), lines.end(), playing), lines.end()) << playing;
  player.Stop(true);
}

INSTANTIATE_TEST_SUITE_P(Files, StreamChoice,
                         ::testing::Values(ChoiceCase{"TwoVideoStreams", PictureThenVideo, 320, 240, 1},
                                           ChoiceCase{"TwoAudioStreams", MonoThenStereo, -1, -1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
