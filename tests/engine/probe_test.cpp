/*
 * Tests for TFFProbe. After LoadFile, the probe exposes a stream summary (format, duration in
 * microseconds, each stream, and the indices of the best video and audio streams) and a text
 * report in the style of ffmpeg's "Input #0" banner. A load that fails sets LastErrMsg and leaves
 * the probe unloaded, with no streams and empty text, even after an earlier load succeeded. The
 * last test checks that a file rewritten between loads is reported with its new contents.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/probe.h"
#include "tests/engine/test_media.h"

namespace {

TEST(Probe, DescribesAClipWithPictureAndSound) {
  TFFProbe probe;
  ASSERT_TRUE(probe.LoadFile(testmedia::Clip())) << probe.LastErrMsg();
  EXPECT_TRUE(probe.Loaded());
  const TFileStreamInfo& info = probe.FileStreamInfo();
  EXPECT_EQ(info.FormatName, "matroska,webm");
  // Duration is in microseconds, so 2'000'000 is the two-second clip, with 0.1 s of slack.
  EXPECT_NEAR(info.Duration, 2'000'000, 100'000);
  EXPECT_EQ(info.VideoStreams(), 1);
  EXPECT_EQ(info.AudioStreams(), 1);
  ASSERT_GE(info.BestVideoStream, 0);
  ASSERT_GE(info.BestAudioStream, 0);
  const TStreamInfo& v = info.Streams[info.BestVideoStream];
  EXPECT_EQ(v.Kind, "video");
  EXPECT_EQ(v.CodecName, "mpeg4");
  EXPECT_EQ(v.Width, 320);
  EXPECT_EQ(v.Height, 240);
  EXPECT_NEAR(v.FrameRate, 25.0, 0.01);
  const TStreamInfo& a = info.Streams[info.BestAudioStream];
  EXPECT_EQ(a.SampleRate, 44100);
  EXPECT_EQ(a.Channels, 2);
  // FileSize must match the byte count on disk, not a figure taken from the container.
  EXPECT_EQ(probe.FileSize(), static_cast<int64_t>(std::filesystem::file_size(testmedia::Clip())));

  const std::string text = probe.FileInfoText();
  EXPECT_NE(text.find("Input #0, matroska,webm, from '" + testmedia::Clip() + "':"), std::string::npos) << text;
  EXPECT_NE(text.find("Duration: 00:00:02.00"), std::string::npos) << text;
  EXPECT_NE(text.find("Stream #0:0: Video: mpeg4"), std::string::npos) << text;
  EXPECT_NE(text.find("320x240"), std::string::npos) << text;
  EXPECT_NE(text.find("25 fps"), std::string::npos) << text;
  EXPECT_NE(text.find("Stream #0:1: Audio: pcm_s16le"), std::string::npos) << text;
  EXPECT_NE(text.find("44100 Hz, "), std::string::npos) << text;
}

TEST(Probe, SurroundSoundReportsSixChannels) {
  TFFProbe probe;
  ASSERT_TRUE(probe.LoadFile(testmedia::Surround())) << probe.LastErrMsg();
  const TFileStreamInfo& info = probe.FileStreamInfo();
  EXPECT_EQ(info.VideoStreams(), 0);
  // -1 is the best-stream index when no stream of that kind exists.
  EXPECT_EQ(info.BestVideoStream, -1);
  ASSERT_EQ(info.BestAudioStream, 0);
  EXPECT_EQ(info.Streams[0].Channels, 6);
  EXPECT_NE(probe.FileInfoText().find("5.1"), std::string::npos) << probe.FileInfoText();
}

TEST(Probe, ARawStreamHasNoDuration) {
  TFFProbe probe;
  ASSERT_TRUE(probe.LoadFile(testmedia::RawStream())) << probe.LastErrMsg();
  // The check is LE rather than EQ, so zero or any negative value counts as "no duration".
  EXPECT_LE(probe.FileStreamInfo().Duration, 0);
  EXPECT_NE(probe.FileInfoText().find("Duration: N/A"), std::string::npos) << probe.FileInfoText();
}

TEST(Probe, ForcedFormatIsUsedAndAnUnknownOneRefused) {
  TFFProbe probe;
  EXPECT_TRUE(probe.LoadFile(testmedia::RawStream(), "h264")) << probe.LastErrMsg();
  // This failed load comes after a successful one, so the Loaded check below shows that a failure
  // also drops the earlier result.
  EXPECT_FALSE(probe.LoadFile(testmedia::Clip(), "no-such-format"));
  EXPECT_NE(probe.LastErrMsg().find("no-such-format"), std::string::npos);
  EXPECT_FALSE(probe.Loaded());
}

struct BadInput {
  const char* name;
  std::string (*path)();
  // Each path is a function called inside the test body, so the file is located or made only when
  // its case runs.
  const char* error;  // FFmpeg's text, or the probe's own
};

class ProbeRefuses : public ::testing::TestWithParam<BadInput> {};

TEST_P(ProbeRefuses, WithFfmpegsText) {
  TFFProbe probe;
  // A good file is loaded first, so the checks below prove that a failure clears earlier results
  // rather than never filling them.
  ASSERT_TRUE(probe.LoadFile(testmedia::Clip()));
  EXPECT_FALSE(probe.LoadFile(GetParam().path()));
  EXPECT_EQ(probe.LastErrMsg(), GetParam().error);
  EXPECT_FALSE(probe.Loaded());
  EXPECT_EQ(probe.FileStreamInfo().Streams.size(), 0u);
  EXPECT_EQ(probe.FileInfoText(), "");
}

// The name lambda turns each case's name into the test suffix, e.g.
// ProbeRefuses.WithFfmpegsText/Pipe.
INSTANTIATE_TEST_SUITE_P(
    BadInputs, ProbeRefuses,
    ::testing::Values(
        BadInput{"Missing", [] { return testmedia::Dir() + "/no-such-file.avi"; }, "No such file or directory"},
        BadInput{"ZeroBytes", testmedia::Empty, "Invalid data found when processing input"},
        BadInput{"Text", testmedia::Text, "Invalid data found when processing input"},
        BadInput{"Folder", [] { return testmedia::FreshDir("folder"); }, "Is a directory"},
        // Opening a pipe would wait for a writer, holding up the window.
        BadInput{"Pipe", testmedia::Pipe, "Not a regular file: a pipe, a socket or a device cannot be read as media"}),
    [](const auto& info) { return info.param.name; });

}  // namespace

// An input analysed once is reused by the next opener only while the file is
// the same: a file written anew in between is analysed anew.
TEST(Probe, AFileChangedSinceItsLastLookIsAnalysedAnew) {
  const std::string dir = testmedia::FreshDir("reuse");
  const std::string path = dir + "/changing.wav";
  ASSERT_TRUE(testmedia::Ffmpeg("-f lavfi -i sine=duration=1 \"" + path + "\""));
  TFFProbe probe;
  ASSERT_TRUE(probe.LoadFile(path));
  // Dividing by 1e6 turns microseconds into seconds; the sine source was written one second long.
  EXPECT_NEAR(probe.FileStreamInfo().Duration / 1e6, 1.0, 0.05);
  // The same path is rewritten with three seconds of sound, so the reload must not return the
  // one-second analysis.
  ASSERT_TRUE(testmedia::Ffmpeg("-f lavfi -i sine=duration=3 \"" + path + "\""));
  ASSERT_TRUE(probe.LoadFile(path));
  EXPECT_NEAR(probe.FileStreamInfo().Duration / 1e6, 3.0, 0.05);
  // Unchanged, twice in a row: the same facts.
  ASSERT_TRUE(probe.LoadFile(path));
  EXPECT_NEAR(probe.FileStreamInfo().Duration / 1e6, 3.0, 0.05);
  std::filesystem::remove(path);
  // Once the file is removed, the load must fail.
  EXPECT_FALSE(probe.LoadFile(path)) << "a deleted file is never served from what was kept";
}
