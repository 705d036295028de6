// The player's parts on their own: the sound buffer, the clock, the sound
// output's copy with mute and volume, the picture fitting.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "engine/audio_buffer.h"
#include "engine/audio_out.h"
#include "engine/picture_rgb.h"
#include "engine/player_clock.h"

namespace {

std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

// Writes twice what b (of serial 0) holds, so the write waits, and calls
// release until the write returns; returns what Write returned.
bool WriteTwiceTheRoomUntil(TAudioBuffer& b, const std::function<void()>& release) {
  const auto data = Bytes(16, 0);
  std::atomic<bool> returned{false};
  bool ok = false;
  std::thread writer([&] {
    ok = b.Write(0, data.data(), data.size(), 0);
    returned = true;
  });
  while (!returned) {
    std::this_thread::yield();
    release();
  }
  writer.join();
  return ok;
}

}  // namespace

TEST(AudioBuffer, ReadTellsTheFilePositionOfWhatItCopies) {
  TAudioBuffer b;
  b.Configure(1000, 4, 100);  // one byte is a millisecond
  const auto data = Bytes(40, 0);
  ASSERT_TRUE(b.Write(0, data.data(), data.size(), 5000000));  // at 5 s
  uint8_t out[64];
  int64_t pts = 0;
  int serial = -1;
  EXPECT_EQ(b.Read(out, 8, pts, serial), 8u);
  EXPECT_EQ(pts, 5000000);
  EXPECT_EQ(serial, 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(b.Read(out, 64, pts, serial), 32u);
  EXPECT_EQ(pts, 5008000);  // 8 bytes = 8 ms later
  EXPECT_EQ(out[0], 8);
  // Whole frames only: 6 asked, 4 given.
  ASSERT_TRUE(b.Write(0, data.data(), 10, 0));
  EXPECT_EQ(b.Read(out, 6, pts, serial), 4u);
  EXPECT_EQ(pts, 0);
}

TEST(AudioBuffer, WrapsAroundItsEndWithoutLosingBytes) {
  TAudioBuffer b;
  b.Configure(1000, 4, 12);
  uint8_t out[12];
  int64_t pts;
  int serial;
  for (uint8_t round = 0; round < 5; ++round) {
    const auto data = Bytes(8, static_cast<uint8_t>(round * 8));
    ASSERT_TRUE(b.Write(0, data.data(), data.size(), 0));
    ASSERT_EQ(b.Read(out, 8, pts, serial), 8u);
    EXPECT_EQ(std::memcmp(out, data.data(), 8), 0) << "round " << int(round);
  }
}

TEST(AudioBuffer, ResetDropsOldSoundAndReleasesAWaitingWriter) {
  TAudioBuffer b;
  b.Configure(1000, 4, 8);
  const auto data = Bytes(16, 0);
  EXPECT_TRUE(WriteTwiceTheRoomUntil(b, [&] { b.Reset(1); }));  // dropped, not failed
  uint8_t out[16];
  int64_t pts;
  int serial;
  EXPECT_EQ(b.Read(out, 16, pts, serial), 0u);
  EXPECT_EQ(serial, 1);
  // Writes of the old serial stay out.
  ASSERT_TRUE(b.Write(0, data.data(), 4, 0));
  EXPECT_EQ(b.Read(out, 16, pts, serial), 0u);
}

TEST(AudioBuffer, DrainedOnlyOnceTheEndOfItsSerialHasBeenPlayed) {
  TAudioBuffer b;
  b.Configure(1000, 4, 64);
  const auto data = Bytes(8, 0);
  ASSERT_TRUE(b.Write(0, data.data(), 8, 0));
  EXPECT_FALSE(b.Drained(0));
  b.SetEof(0);
  EXPECT_FALSE(b.Drained(0));
  uint8_t out[8];
  int64_t pts;
  int serial;
  b.Read(out, 8, pts, serial);
  EXPECT_TRUE(b.Drained(0));
  EXPECT_EQ(b.SoundEnd(0), 8000) << "8 bytes at 1000 a second from 0";
  EXPECT_FALSE(b.Drained(1));
  b.Reset(1);
  EXPECT_FALSE(b.Drained(1));
  EXPECT_EQ(b.SoundEnd(1), INT64_MIN) << "nothing written since the seek";
  b.SetEof(0);  // late end of the old serial
  EXPECT_FALSE(b.Drained(1));
}

TEST(AudioBuffer, AbortEndsAWaitingWrite) {
  TAudioBuffer b;
  b.Configure(1000, 4, 8);
  EXPECT_FALSE(WriteTwiceTheRoomUntil(b, [&] { b.Abort(); }));
}

TEST(PlayerClock, UnsetUntilSetForItsSerialThenRunsOnAndStandsWhilePaused) {
  TPlayerClock c;
  c.Reset(3);
  EXPECT_FALSE(c.Get(3));
  c.Set(2, 1000, TPlayerClock::Now());  // an older serial changes nothing
  EXPECT_FALSE(c.Get(3));
  const int64_t at = TPlayerClock::Now();
  c.Set(3, 1000000, at);
  const int64_t first = *c.Get(3);
  EXPECT_GE(first, 1000000);
  EXPECT_FALSE(c.Get(2));
  c.SetIfUnset(3, 0, at);  // already set: stays
  EXPECT_GE(*c.Get(3), first);
  c.SetPaused(true);
  const int64_t stood = *c.Get(3);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(*c.Get(3), stood);
  c.SetPaused(false);
  EXPECT_GE(*c.Get(3), stood);
  c.Reset(4);
  EXPECT_FALSE(c.Get(4));
}

TEST(PlayerClock, StandsAtTheFirstPositionOfASerialUntilItComesOnShow) {
  TPlayerClock c;
  c.Reset(1);
  const int64_t now = TPlayerClock::Now();
  c.Set(1, 1500000, now + 60000000);  // the sound at 1.5 s plays a minute from now
  EXPECT_EQ(*c.Get(1), 1500000);
  c.Set(1, 1400000, now + 60000000);  // nor does a later setting take it back before that
  EXPECT_EQ(*c.Get(1), 1500000);
  c.Reset(2);
  c.SetIfUnset(2, 42, now + 60000000);
  EXPECT_EQ(*c.Get(2), 42);
}

namespace {

// A sound output driven by the test: Pull plays n bytes now.
class TTestAudioOut final : public TAudioOut {
 public:
  using TAudioOut::TAudioOut;
  void SetPaused(bool) override {}
  void Pull(uint8_t* out, size_t n) { Fill(out, n, 0); }
};

struct AudioOutCase {
  bool mute;
  int volume;
  int16_t expected;  // for an input sample of 1000
};

class AudioOutFill : public ::testing::TestWithParam<AudioOutCase> {};

}  // namespace

TEST_P(AudioOutFill, CopiesWithMuteAndVolumeAndSetsTheClock) {
  const AudioOutCase c = GetParam();
  TAudioBuffer buffer;
  buffer.Configure(44100 * 4, 4, 4096);
  TPlayerClock clock;
  std::atomic<bool> mute{c.mute};
  std::atomic<int> volume{c.volume};
  TTestAudioOut out(TAudioOutLinks{buffer, clock, mute, volume});
  std::vector<int16_t> samples(8, 1000);
  ASSERT_TRUE(buffer.Write(0, reinterpret_cast<const uint8_t*>(samples.data()), 16, 2000000));
  std::vector<int16_t> played(16, 77);
  out.Pull(reinterpret_cast<uint8_t*>(played.data()), 32);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(played[i], c.expected) << i;
  for (int i = 8; i < 16; ++i) EXPECT_EQ(played[i], 0) << "silence past the end, " << i;
  // The sound consumed counts for the clock, muted or not.
  ASSERT_TRUE(clock.Get(0));
  EXPECT_GE(*clock.Get(0), 2000000);
}

INSTANTIATE_TEST_SUITE_P(MuteAndVolume, AudioOutFill,
                         ::testing::Values(AudioOutCase{false, 128, 1000}, AudioOutCase{false, 64, 500},
                                           AudioOutCase{false, 0, 0}, AudioOutCase{true, 128, 0}));

TEST(AudioOutFill, AnEmptyBufferGivesSilenceAndLeavesTheClockAlone) {
  TAudioBuffer buffer;
  buffer.Configure(1000, 4, 64);
  TPlayerClock clock;
  std::atomic<bool> mute{false};
  std::atomic<int> volume{128};
  TTestAudioOut out(TAudioOutLinks{buffer, clock, mute, volume});
  std::vector<uint8_t> played(16, 0x55);
  out.Pull(played.data(), played.size());
  EXPECT_EQ(played, std::vector<uint8_t>(16, 0));
  EXPECT_FALSE(clock.Get(0));
}

TEST(NullAudioOut, ConsumesTheSoundWhilePlayingAndSetsTheClock) {
  TAudioBuffer buffer;
  TAudioFormat format{8000, 1};
  buffer.Configure(format.BytesPerSecond(), format.FrameBytes(), format.BytesPerSecond());
  TPlayerClock clock;
  std::atomic<bool> mute{false};
  std::atomic<int> volume{128};
  auto out = OpenNullAudioOut(format, TAudioOutLinks{buffer, clock, mute, volume});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->Format().Rate, 8000);
  std::vector<uint8_t> sound(800, 1);  // 50 ms
  ASSERT_TRUE(buffer.Write(0, sound.data(), sound.size(), 0));
  buffer.SetEof(0);
  out->SetPaused(false);
  for (int i = 0; i < 5000 && !buffer.Drained(0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(buffer.Drained(0));
  EXPECT_TRUE(clock.Get(0));
}

struct FitCase {
  int w, h;
  AVRational sar;
  int areaW, areaH;
  int outW, outH;
};

class FitPictureTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPictureTest, KeepsTheDisplayAspectInsideTheArea) {
  const FitCase c = GetParam();
  int w = 0, h = 0;
  FitPicture(c.w, c.h, c.sar, c.areaW, c.areaH, w, h);
  EXPECT_EQ(w, c.outW);
  EXPECT_EQ(h, c.outH);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FitPictureTest,
    ::testing::Values(FitCase{320, 240, {1, 1}, 240, 145, 193, 145},    // limited by height
                      FitCase{1280, 720, {0, 1}, 240, 145, 240, 135},   // by width; unknown sar = square
                      FitCase{64, 48, {1, 1}, 240, 145, 193, 145},      // small pictures grow
                      FitCase{720, 576, {16, 15}, 240, 145, 193, 145},  // PAL 4:3 with wide pixels
                      FitCase{100, 100, {2, 1}, 0, 0, 200, 100},        // no area: own display size
                      FitCase{4000, 2, {1, 1}, 240, 145, 240, 1}));     // never below one pixel

TEST(ToRgb, ConvertsAndScalesAPicture) {
  av::FramePtr f(av_frame_alloc());
  f->format = AV_PIX_FMT_YUV420P;
  f->width = 32;
  f->height = 16;
  ASSERT_GE(av_frame_get_buffer(f.get(), 0), 0);
  // Mid grey: Y 128 with neutral colour.
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < (p ? 8 : 16); ++y) std::memset(f->data[p] + y * f->linesize[p], 128, p ? 16 : 32);
  av::SwsPtr cache;
  TVideoFrame own = ToRgb(*f, 32, 16, cache);
  ASSERT_EQ(own.Width, 32);
  ASSERT_EQ(own.Height, 16);
  ASSERT_EQ(own.Rgb.size(), 32u * 16 * 3);
  TVideoFrame small = ToRgb(*f, 7, 5, cache);
  ASSERT_EQ(small.Width, 7);
  ASSERT_EQ(small.Rgb.size(), 7u * 5 * 3);
  for (uint8_t v : small.Rgb) EXPECT_NEAR(v, 130, 6);
}

// A 3 x 2 picture whose pixels are numbered 0..5 row by row (in the red
// byte), turned and flipped: the numbers read row by row afterwards.
struct OrientCase {
  TOrientation o;
  int width, height;
  std::vector<uint8_t> pixels;
};

class OrientTest : public ::testing::TestWithParam<OrientCase> {};

TEST_P(OrientTest, TurnsAndFlipsThePicture) {
  const OrientCase c = GetParam();
  TVideoFrame in;
  in.Width = 3;
  in.Height = 2;
  for (uint8_t i = 0; i < 6; ++i) in.Rgb.insert(in.Rgb.end(), {i, 0, 0});
  const TVideoFrame out = Orient(in, c.o);
  EXPECT_EQ(out.Width, c.width);
  EXPECT_EQ(out.Height, c.height);
  std::vector<uint8_t> red;
  for (size_t i = 0; i < out.Rgb.size(); i += 3) red.push_back(out.Rgb[i]);
  EXPECT_EQ(red, c.pixels);
}

//   0 1 2
//   3 4 5
INSTANTIATE_TEST_SUITE_P(
    Orientations, OrientTest,
    ::testing::Values(OrientCase{{}, 3, 2, {0, 1, 2, 3, 4, 5}},
                      OrientCase{{false, false, 1}, 2, 3, {3, 0, 4, 1, 5, 2}},    // clockwise
                      OrientCase{{false, false, 2}, 3, 2, {5, 4, 3, 2, 1, 0}},
                      OrientCase{{false, false, 3}, 2, 3, {2, 5, 1, 4, 0, 3}},    // counter-clockwise
                      OrientCase{{true, false, 0}, 3, 2, {2, 1, 0, 5, 4, 3}},     // mirrored
                      OrientCase{{false, true, 0}, 3, 2, {3, 4, 5, 0, 1, 2}},     // upside down
                      OrientCase{{false, true, 1}, 2, 3, {0, 3, 1, 4, 2, 5}}));   // transposed
