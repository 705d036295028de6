// Seeks land where the host points: decoding starts at the key frame before
// the target, and the first picture shown is the one on show at the target
// (or the first after it), in files with one key frame, a key frame a second
// and a ten-minute file. The distances found are printed for the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dispatcher.h"
#include "engine/player.h"
#include "tests/engine/test_media.h"

namespace {

constexpr int64_t kFrameUs = 40000;  // every file here has 25 pictures a second

// 10 s of H.264 with B-frames and a single key frame, with sound.
std::string OneKeyFrame() {
  return testmedia::MadeOnce("one-key-frame.mkv",
                             "-f lavfi -i testsrc2=size=160x120:rate=25:duration=10 -f lavfi -i sine=duration=10 "
                             "-c:v libx264 -preset veryfast -g 1000 -keyint_min 1000 -sc_threshold 0 -c:a mp2");
}

// 10 s of MPEG-4 with a key frame each second, with sound.
std::string KeyFrameEachSecond() {
  return testmedia::MadeOnce("key-frame-each-second.avi",
                             "-f lavfi -i testsrc=size=160x120:rate=25:duration=10 -f lavfi -i sine=duration=10 "
                             "-c:v mpeg4 -g 25 -c:a mp2");
}

// Ten minutes, a key frame each ten seconds; tiny pictures and sound.
std::string TenMinutes() {
  return testmedia::MadeOnce("ten-minutes.mkv",
                             "-f lavfi -i color=c=blue:size=32x24:rate=25:duration=600 "
                             "-f lavfi -i sine=sample_rate=8000:duration=600 -c:v mpeg4 -g 250 "
                             "-c:a mp2 -ar 16000 -b:a 32k");
}

// Picture n of file, decoded from the start by the ffmpeg tool (the judge),
// as 24-bit RGB at its own size.
std::vector<uint8_t> JudgePicture(const std::string& file, int n) {
  const std::string out = testmedia::FreshDir("judge") + "/picture.rgb";
  EXPECT_TRUE(testmedia::Ffmpeg("-i '" + file + "' -vf 'select=eq(n\\," + std::to_string(n) +
                                ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + out + "'"));
  std::ifstream in(out, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / a.size();
}

struct SeekFile {
  const char* name;
  std::string (*file)();
  std::vector<int64_t> targets;  // microseconds
  bool judged;                   // the pictures shown are compared with the judge's
};

class PlayerSeekTable : public ::testing::TestWithParam<SeekFile> {
 protected:
  void SetUp() override {
    player.OnFileOpen = [](int64_t, int, int, int& w, int& h) {
      w = 80;
      h = 80;
    };
    player.OnPosition = [&](int64_t pts) { positions.push_back(pts); };
    player.OnVideoFrame = [&](TScreenHandle, const TVideoFrame& f) {
      pictures.push_back(f.Pts);
      if (pictures.size() == 1) firstPictureAt = std::chrono::steady_clock::now();
    };
  }

  bool WaitFor(const std::function<bool()>& done) { return dispatcher.WaitFor(done, 60000); }

  // The picture on show at pts is the judge's picture of that time, not a
  // picture spoilt by what was left out on the way from the key frame.
  void ExpectTheJudgesPicture(const std::string& file, int64_t pts) {
    const TVideoFrame own = player.CurrentFrame();
    ASSERT_EQ(own.Pts, pts);
    const int n = static_cast<int>((pts - firstPts) / kFrameUs);
    const double here = MeanDifference(own.Rgb, JudgePicture(file, n));
    EXPECT_LT(here, 1.0) << "picture " << n;
    if (n > 0) {
      EXPECT_LT(here, MeanDifference(own.Rgb, JudgePicture(file, n - 1))) << "picture " << n;
    }
  }

  // Seeks and waits for the first picture and position of the seek.
  void SeekAndShow(int64_t target) {
    dispatcher.RunPending();
    positions.clear();
    pictures.clear();
    const auto asked = std::chrono::steady_clock::now();
    player.Seek(target, sfNone, false);
    ASSERT_TRUE(WaitFor([&] { return !pictures.empty() && !positions.empty(); })) << target;
    latencyMs = std::chrono::duration<double, std::milli>(firstPictureAt - asked).count();
  }

  TQueueDispatcher dispatcher;
  TFFPlayer player{dispatcher};
  std::vector<int64_t> positions, pictures;
  int64_t firstPts = 0;
  std::chrono::steady_clock::time_point firstPictureAt;
  double latencyMs = 0;
};

TEST_P(PlayerSeekTable, TheFirstPictureShownIsTheOneAtTheTarget) {
  const SeekFile c = GetParam();
  ASSERT_TRUE(player.Open(c.file(), nullptr, true)) << player.LastErrMsg();
  ASSERT_TRUE(WaitFor([&] { return !pictures.empty(); }));
  firstPts = pictures.front();
  int64_t largest = 0;
  for (const int64_t target : c.targets) {
    SeekAndShow(target);
    if (HasFatalFailure()) return;
    const int64_t shown = pictures.front();
    // The picture on show at the target began at most a frame before it.
    EXPECT_GT(shown, target - kFrameUs) << target;
    EXPECT_LT(shown, target + kFrameUs) << target;
    EXPECT_EQ(positions.front(), target) << "the slider shows the target";
    largest = std::max(largest, shown > target ? shown - target : target - shown);
    if (c.judged) ExpectTheJudgesPicture(c.file(), shown);
    std::printf("seek %s: target %.3f s, first picture shown %.3f s (%+.1f ms), after %.0f ms\n", c.name,
                target / 1e6, shown / 1e6, (shown - target) / 1e3, latencyMs);
  }
  std::printf("seek %s: largest distance %.1f ms\n", c.name, largest / 1e3);

  // Playing on from a target: no picture or position before it.
  player.Resume();
  const int64_t target = c.targets[c.targets.size() / 2];
  SeekAndShow(target);
  if (HasFatalFailure()) return;
  EXPECT_GT(pictures.front(), target - kFrameUs);
  const size_t reported = positions.size();
  ASSERT_TRUE(WaitFor([&] { return positions.size() > reported + 2 && pictures.size() > 5; }));
  for (int64_t p : positions) EXPECT_GE(p, target);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_TRUE(std::is_sorted(pictures.begin(), pictures.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerSeekTable,
    ::testing::Values(SeekFile{"OneKeyFrame", OneKeyFrame, {400000, 3300000, 5020000, 9000000, 9950000, 1000}, true},
                      SeekFile{"KeyFrameEachSecond", KeyFrameEachSecond,
                               {400000, 3300000, 5020000, 9000000, 9950000, 1000}, true},
                      SeekFile{"TenMinutes", TenMinutes, {583300000, 12000000, 300020000, 599500000, 20000}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
