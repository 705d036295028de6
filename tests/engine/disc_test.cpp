// VCD, SVCD and DVD outputs are streams a disc player takes: the norm's frame
// rate and picture size, the disc's sample rate, and time stamps that a
// decoder reads without a complaint, with the default choices and others.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/engine/engine_harness.h"
#include "tests/engine/test_media.h"

namespace {

using K = catalogue::ChoiceKind;

// What the ffmpeg tool says when it decodes the file from end to end, errors
// only: nothing for a good file.
std::string DecodeComplaints(const std::string& path) {
  const std::string cmd = "ffmpeg -nostdin -hide_banner -v error -i '" + path + "' -f null - 2>&1";
  std::string out;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
  }
  return out;
}

// A source no disc takes as it is: 29.97 fps, 640x480, mono at 22050 Hz.
const std::string& Source() {
  static const std::string path = [] {
    const std::string p = testmedia::FreshDir("disc-source") + "/source.mkv";
    EXPECT_TRUE(testmedia::Ffmpeg("-f lavfi -i testsrc=size=640x480:rate=30000/1001:duration=6 "
                                  "-f lavfi -i sine=sample_rate=22050:duration=6 -c:v mpeg4 -q:v 6 "
                                  "-c:a pcm_s16le '" + p + "'"));
    return p;
  }();
  return path;
}

TEST(Disc, OutputsAreDiscStreamsThatDecodeWithoutAComplaint) {
  const struct {
    int format;
    std::map<K, std::string> choices;
    int width, height, sampleRate;
  } cases[] = {
      {11, {}, 704, 576, 48000},
      {12, {}, 480, 576, 44100},
      {13, {}, 352, 288, 44100},
      {11, {{K::Resolution, "320*240"}, {K::FrameRate, "15.00"}, {K::SampleRate, "22050"}, {K::AudioBitrate, "192 kbps"},
            {K::Scaling, "宽屏视频47:20模式"}}, 352, 288, 48000},
      {11, {{K::Resolution, "保持原分辨率"}, {K::VideoBitrate, "2000 kbps"}, {K::SampleRate, "48000"}}, 720, 576, 48000},
      {12, {{K::Resolution, "1920*1080"}, {K::FrameRate, "30.00"}, {K::SampleRate, "48000"}, {K::VideoBitrate, "2000 kbps"}},
       480, 576, 44100},
      {13, {{K::Resolution, "720*576"}, {K::FrameRate, "29.97"}, {K::VideoBitrate, "128 kbps"}, {K::AudioBitrate, "320 kbps"},
            {K::SampleRate, "11025"}}, 352, 288, 44100},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n) + ", format " + std::to_string(c.format));
    const std::string out = testmedia::FreshDir("disc") + "/disc" + std::to_string(n++) + ".mpg";
    const harness::Converted r = harness::Convert(Source(), out, harness::CatalogueRecord(c.format, c.choices));
    ASSERT_TRUE(r.end.Finished) << r.refusal << r.end.ExceptionMsg;
    EXPECT_EQ(DecodeComplaints(out), "");
    const testmedia::Decoded d = testmedia::DecodeAll(out);
    const testmedia::Decoded::Stream* v = d.Find("video");
    const testmedia::Decoded::Stream* a = d.Find("audio");
    ASSERT_TRUE(v && a);
    EXPECT_EQ(v->width, c.width);
    EXPECT_EQ(v->height, c.height);
    EXPECT_NEAR(v->frameRate, 25.0, 0.01);
    EXPECT_EQ(a->sampleRate, c.sampleRate);
    EXPECT_NEAR(a->lastEnd / 1e6, 6.0, 0.2);
  }
}

// FFmpeg's reader times an AC-3 frame wrongly when its first bytes end one
// packet of the disc stream, and complains of the time stamps; the packets
// themselves say the right thing. Each audio packet's time stamp must be that
// of the frame its first-frame pointer names.
TEST(Disc, EveryDvdSoundPacketCarriesTheTimeOfTheFrameItPointsTo) {
  const std::string out = testmedia::FreshDir("dvd-packets") + "/dvd.mpg";
  const harness::Converted r =
      harness::Convert(Source(), out, harness::CatalogueRecord(11, {{K::AudioBitrate, "80 kbps"}}));
  ASSERT_TRUE(r.end.Finished) << r.end.ExceptionMsg;
  std::ifstream f(out, std::ios::binary);
  const std::string d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(d[i]); };
  constexpr int64_t kFrameBytes = 80000 * 1536 / 48000 / 8;  // AC-3 at 80 kbps, 48 kHz
  constexpr int64_t kFrameTicks = 1536 * 90000 / 48000;       // in 90 kHz
  int64_t payload = 0, firstPts = -1;
  int checked = 0;
  for (size_t i = 0; i + 9 < d.size();) {
    if (byte(i) != 0 || byte(i + 1) != 0 || byte(i + 2) != 1) {
      ++i;
      continue;
    }
    const int code = byte(i + 3);
    if (code == 0xBA) {  // pack header
      i += 14 + (byte(i + 13) & 7);
      continue;
    }
    if (code == 0xB9) break;
    const size_t length = (size_t(byte(i + 4)) << 8) | byte(i + 5);
    if (code == 0xBD && byte(i + 9 + byte(i + 8)) == 0x80) {  // private stream 1, AC-3 substream
      const size_t body = i + 9 + byte(i + 8);
      const size_t firstFrame = (size_t(byte(body + 2)) << 8) | byte(body + 3);  // from after the pointer, 1-based
      if (byte(i + 7) & 0x80 && firstFrame > 0) {
        const int64_t pts = (int64_t(byte(i + 9) >> 1 & 7) << 30) | (int64_t(byte(i + 10)) << 22) |
                            (int64_t(byte(i + 11) >> 1) << 15) | (int64_t(byte(i + 12)) << 7) | (byte(i + 13) >> 1);
        const int64_t start = payload + int64_t(firstFrame) - 1;
        EXPECT_EQ(start % kFrameBytes, 0) << "the pointer names no frame start";
        if (firstPts < 0) firstPts = pts - start / kFrameBytes * kFrameTicks;
        EXPECT_EQ(pts, firstPts + start / kFrameBytes * kFrameTicks) << "packet at byte " << i;
        ++checked;
      }
      payload += int64_t(i + 6 + length) - int64_t(body + 4);
    }
    i += 6 + length;
  }
  EXPECT_GT(checked, 20);  // 60 kB of sound in packets of 2 kB
}

}  // namespace
