// The preview player as its host sees it: calls on the main thread, events
// through a queue dispatcher. The media are made by the ffmpeg tool: a clip
// with picture and sound, a tone without picture, a clip without sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/dispatcher.h"
#include "engine/logger.h"
#include "engine/player.h"
#include "tests/engine/test_media.h"

namespace {

const int64_t kFrameUs = 40000;

// 2 s at 25 pictures a second, a key frame each second, 96 x 72; 440 Hz.
std::string Clip() {
  static const std::string path = [] {
    const std::string p = testmedia::Dir() + "/player-clip.avi";
    EXPECT_TRUE(testmedia::Ffmpeg("-f lavfi -i testsrc=size=96x72:rate=25:duration=2 "
                                  "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                                  "-c:v mpeg4 -g 25 -sc_threshold 1000000000 -c:a mp2 '" + p + "'"));
    return p;
  }();
  return path;
}

// 1 s of pictures without sound.
std::string Pictures() {
  static const std::string path = [] {
    const std::string p = testmedia::Dir() + "/player-pictures.avi";
    EXPECT_TRUE(testmedia::Ffmpeg("-f lavfi -i testsrc=size=96x72:rate=25:duration=1 -c:v mpeg4 '" + p + "'"));
    return p;
  }();
  return path;
}

// A song with its album picture (cover art): a still, not a video.
std::string SongWithCover() {
  static const std::string path = [] {
    const std::string p = testmedia::Dir() + "/player-song.mp3";
    EXPECT_TRUE(testmedia::Ffmpeg("-f lavfi -i sine=frequency=440:duration=1 -f lavfi -i color=c=red:size=32x32:duration=0.1 "
                                  "-map 0:a -map 1:v -frames:v 1 -c:a libmp3lame -c:v mjpeg "
                                  "-disposition:v:0 attached_pic -id3v2_version 3 '" + p + "'"));
    return p;
  }();
  return path;
}

std::string Missing() { return testmedia::Dir() + "/missing.avi"; }

// What the host saw.
struct Seen {
  int64_t duration = -2;
  int frameWidth = -2, frameHeight = -2;
  std::vector<int64_t> positions;
  std::vector<TPlayState> states;
  int pictures = 0;
  TVideoFrame lastPicture;
  TScreenHandle pictureScreen = nullptr;
  bool offMainThread = false;

  int Count(TPlayState s) const { return static_cast<int>(std::count(states.begin(), states.end(), s)); }
};

class Player : public ::testing::Test {
 protected:
  void SetUp() override { Attach(*player, seen); }
  void TearDown() override { EXPECT_FALSE(seen.offMainThread); }

  // Connects the handlers the way the window does; the drawing area answered
  // is 80 x 80.
  void Attach(TFFPlayer& p, Seen& s) {
    const auto main = std::this_thread::get_id();
    p.OnFileOpen = [&s, main](int64_t duration, int w, int h, int& sw, int& sh) {
      s.offMainThread |= std::this_thread::get_id() != main;
      s.duration = duration;
      s.frameWidth = w;
      s.frameHeight = h;
      sw = 80;
      sh = 80;
    };
    p.OnPosition = [&s, main](int64_t pts) {
      s.offMainThread |= std::this_thread::get_id() != main;
      s.positions.push_back(pts);
    };
    p.OnState = [&s, main, this](TPlayState st) {
      s.offMainThread |= std::this_thread::get_id() != main;
      s.states.push_back(st);
      if (onState) onState(st);
    };
    p.OnVideoFrame = [&s, main](TScreenHandle screen, const TVideoFrame& f) {
      s.offMainThread |= std::this_thread::get_id() != main;
      ++s.pictures;
      s.lastPicture = f;
      s.pictureScreen = screen;
    };
  }

  // Runs the events until done (generous: sanitizer builds are slow).
  bool WaitFor(const std::function<bool()>& done) { return dispatcher.WaitFor(done, 30000); }
  // Runs the events for a while; for checking that nothing more comes.
  void Idle() { dispatcher.WaitFor([] { return false; }, 300); }

  void OpenAndShowFirstPicture(const std::string& file) {
    ASSERT_TRUE(player->Open(file, &screen, true)) << player->LastErrMsg();
    ASSERT_TRUE(WaitFor([&] { return seen.pictures > 0 && !seen.positions.empty(); }));
  }

  TQueueDispatcher dispatcher;
  std::unique_ptr<TFFPlayer> player = std::make_unique<TFFPlayer>(dispatcher);
  Seen seen;
  std::function<void(TPlayState)> onState;
  int screen = 0;  // its address is the screen handle
};

TEST_F(Player, OpenPausedReportsTheFileShowsTheFirstPictureAndWaits) {
  ASSERT_TRUE(player->Open(Clip(), &screen, true)) << player->LastErrMsg();
  // OnFileOpen ran inside Open.
  EXPECT_NEAR(seen.duration, 2000000, 100000);
  EXPECT_EQ(seen.frameWidth, 96);
  EXPECT_EQ(seen.frameHeight, 72);
  EXPECT_EQ(player->ScreenHandle(), &screen);
  ASSERT_TRUE(WaitFor([&] { return seen.pictures > 0 && !seen.positions.empty(); }));
  EXPECT_EQ(seen.positions.front(), 0);
  // Fitted into 80 x 80 with the aspect kept.
  EXPECT_EQ(seen.lastPicture.Width, 80);
  EXPECT_EQ(seen.lastPicture.Height, 60);
  EXPECT_EQ(seen.lastPicture.Rgb.size(), 80u * 60 * 3);
  EXPECT_EQ(seen.pictureScreen, &screen);
  const TVideoFrame own = player->CurrentFrame();
  EXPECT_EQ(own.Width, 96);
  EXPECT_EQ(own.Height, 72);
  EXPECT_EQ(own.Rgb.size(), 96u * 72 * 3);
  EXPECT_EQ(seen.states, std::vector<TPlayState>{TPlayState::psPause});

  const Seen before = seen;
  Idle();
  EXPECT_EQ(seen.positions, before.positions) << "paused: the position stands";
  EXPECT_EQ(seen.pictures, before.pictures);
}

struct EndCase {
  const char* name;
  std::string (*file)();
  bool hasPicture;
};

class PlayerEnd : public Player, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PlayerEnd, PlaysToTheEndOnceThenTheHostsRewindWaitsAtTheStart) {
  const EndCase c = GetParam();
  // The window's reaction to the end: back to the start, paused.
  onState = [&](TPlayState st) {
    if (st == TPlayState::psEnd) {
      player->Seek(0, sfAny, false);
      player->Pause();
    }
  };
  ASSERT_TRUE(player->Open(c.file(), &screen, false)) << player->LastErrMsg();
  ASSERT_TRUE(WaitFor([&] { return seen.Count(TPlayState::psEnd) == 1; }));
  EXPECT_EQ(seen.states.front(), TPlayState::psPlay);
  ASSERT_GE(seen.positions.size(), 3u) << "positions arrive while playing";
  EXPECT_TRUE(std::is_sorted(seen.positions.begin(), seen.positions.end()));
  // The end comes once the last sound has been heard, not when it was handed
  // to the device: the position has reached the end by then.
  EXPECT_NEAR(seen.positions.back(), seen.duration, 25000) << "the last position is the end";
  EXPECT_EQ(seen.pictures > 0, c.hasPicture);

  // Rewound: a picture (when there are any) and the position 0, then nothing.
  const size_t atEnd = seen.positions.size();
  const int picturesAtEnd = seen.pictures;
  if (c.hasPicture) {
    ASSERT_TRUE(WaitFor([&] { return seen.positions.size() > atEnd && seen.pictures > picturesAtEnd; }));
    EXPECT_EQ(seen.positions.back(), 0);
    EXPECT_EQ(player->CurrentFrame().Width, 96);
  }
  Idle();
  EXPECT_EQ(seen.Count(TPlayState::psEnd), 1);
  EXPECT_EQ(seen.states.back(), TPlayState::psPause);
  EXPECT_LE(seen.positions.size(), atEnd + 1);

  // Play again from the start, to the end once more.
  player->Resume();
  ASSERT_TRUE(WaitFor([&] { return seen.Count(TPlayState::psEnd) == 2; }));
  EXPECT_GT(seen.positions.size(), atEnd + 2);
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerEnd,
                         ::testing::Values(EndCase{"PictureAndSound", Clip, true},
                                           EndCase{"SoundOnly", testmedia::Tone, false},
                                           EndCase{"PicturesOnly", Pictures, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without pictures the rewind at the end lands at once: the position goes
// back to the start while paused, then follows the sound again.
TEST_F(Player, WithoutPicturesTheRewindAtTheEndPutsThePositionBackToTheStart) {
  onState = [&](TPlayState st) {
    if (st == TPlayState::psEnd) {
      player->Seek(0, sfAny, false);
      player->Pause();
    }
  };
  ASSERT_TRUE(player->Open(testmedia::ShortTone(), &screen, false)) << player->LastErrMsg();
  ASSERT_TRUE(WaitFor([&] { return seen.Count(TPlayState::psEnd) == 1; }));
  ASSERT_GT(seen.positions.back(), 300000);
  ASSERT_TRUE(WaitFor([&] { return seen.positions.back() == 0; }));
  const size_t rewound = seen.positions.size();
  player->Resume();
  ASSERT_TRUE(WaitFor([&] { return seen.positions.size() > rewound + 1; }));
  EXPECT_GT(seen.positions.back(), 0);
  EXPECT_TRUE(std::is_sorted(seen.positions.begin() + rewound, seen.positions.end()));
}

// Opening another file replaces what played: the host hears of its stop
// (and clears its surface then), and of anything before it, before the new
// file's open event.
TEST_F(Player, OpenDeliversTheStopOfWhatPlayedBeforeTheNewFilesOpenEvent) {
  ASSERT_TRUE(player->Open(Clip(), &screen, false));
  ASSERT_TRUE(WaitFor([&] { return seen.positions.size() >= 2; }));
  std::vector<std::string> order;
  onState = [&](TPlayState st) {
    order.push_back(st == TPlayState::psStop ? "stop" : st == TPlayState::psPause ? "pause" : "other");
  };
  const auto opened = player->OnFileOpen;
  player->OnFileOpen = [&order, opened](int64_t d, int w, int h, int& sw, int& sh) {
    order.push_back("open");
    opened(d, w, h, sw, sh);
  };
  player->Pause();  // still on its way when the open comes
  ASSERT_TRUE(player->Open(Pictures(), &screen, true));
  EXPECT_EQ(order, (std::vector<std::string>{"pause", "stop", "open"}));
  ASSERT_TRUE(WaitFor([&] { return order.size() == 4; }));
  EXPECT_EQ(order.back(), "pause") << "the new file waits paused";
}

struct SeekCase {
  const char* name;
  int64_t target;
  int flags;
  int64_t shownFrom, shownBefore;  // where the picture shown may lie
};

class PlayerSeek : public Player, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(PlayerSeek, WhilePausedShowsThePictureWhereItLands) {
  const SeekCase c = GetParam();
  OpenAndShowFirstPicture(Clip());
  seen.positions.clear();
  const int pictures = seen.pictures;
  player->Seek(c.target, c.flags, false);
  ASSERT_TRUE(WaitFor([&] { return !seen.positions.empty() && seen.pictures > pictures; }));
  EXPECT_GE(seen.positions.front(), c.shownFrom);
  EXPECT_LT(seen.positions.front(), c.shownBefore);
  EXPECT_EQ(player->CurrentFrame().Width, 96);
  EXPECT_EQ(seen.Count(TPlayState::psPlay), 0) << "a seek does not start playback";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PlayerSeek,
    ::testing::Values(SeekCase{"AnyFrameOnAFrame", 1000000, sfAny, 1000000, 1000000 + kFrameUs},
                      SeekCase{"AnyFrameBetweenFrames", 1310000, sfAny, 1310000, 1310000 + kFrameUs},
                      SeekCase{"NoFlagsPastAKeyFrame", 1300000, sfNone, 1300000, 1300000 + kFrameUs},
                      SeekCase{"NoFlagsPastTheFirstKeyFrame", 600000, sfNone, 600000, 600000 + kFrameUs},
                      SeekCase{"BeforeTheStart", -500000, sfAny, 0, kFrameUs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Player, SeekWhilePlayingGoesOnFromThere) {
  ASSERT_TRUE(player->Open(Clip(), &screen, false));
  player->Seek(1500000, sfAny, true);
  const size_t before = seen.positions.size();
  ASSERT_TRUE(WaitFor([&] { return seen.Count(TPlayState::psEnd) == 1; }));
  ASSERT_GT(seen.positions.size(), before);
  for (size_t i = before; i < seen.positions.size(); ++i) EXPECT_GE(seen.positions[i], 1500000) << i;
}

TEST_F(Player, PauseHoldsAndResumeGoesOn) {
  ASSERT_TRUE(player->Open(Clip(), &screen, false));
  ASSERT_TRUE(WaitFor([&] { return seen.positions.size() >= 2; }));
  player->Pause();
  player->Pause();  // already paused: nothing
  dispatcher.RunPending();
  const size_t held = seen.positions.size();
  Idle();
  EXPECT_EQ(seen.positions.size(), held);
  player->Resume();
  player->Resume();
  ASSERT_TRUE(WaitFor([&] { return seen.positions.size() > held + 1; }));
  EXPECT_EQ(seen.states, (std::vector<TPlayState>{TPlayState::psPlay, TPlayState::psPause, TPlayState::psResume}));
  EXPECT_GE(seen.positions.back(), seen.positions[held - 1]);
}

TEST_F(Player, MuteAndVolumeStayForLaterFiles) {
  EXPECT_FALSE(player->Mute());
  EXPECT_EQ(player->AudioVolume(), 128);
  player->SetMute(true);
  player->SetAudioVolume(300);
  EXPECT_EQ(player->AudioVolume(), 128);
  player->SetAudioVolume(-4);
  EXPECT_EQ(player->AudioVolume(), 0);
  player->SetAudioVolume(90);
  ASSERT_TRUE(player->Open(Clip(), &screen, false));
  ASSERT_TRUE(player->Open(testmedia::Tone(), &screen, true));
  EXPECT_TRUE(player->Mute());
  EXPECT_EQ(player->AudioVolume(), 90);
  player->SetMute(false);  // at once, while a file is open
  EXPECT_FALSE(player->Mute());
}

struct SoundCase {
  const char* name;
  std::string (*file)();
  int64_t duration;
};

class PlayerSound : public Player, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(PlayerSound, ReportsNoFrameSizeShowsNoPictureAndMovesThePosition) {
  const SoundCase c = GetParam();
  ASSERT_TRUE(player->Open(c.file(), &screen, false)) << player->LastErrMsg();
  EXPECT_EQ(seen.frameWidth, -1);
  EXPECT_EQ(seen.frameHeight, -1);
  EXPECT_NEAR(seen.duration, c.duration, 60000);
  ASSERT_TRUE(WaitFor([&] { return seen.positions.size() >= 2; }));
  EXPECT_LT(seen.positions.front(), seen.positions.back());
  EXPECT_EQ(player->CurrentFrame().Width, 0);
  EXPECT_EQ(seen.pictures, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerSound,
                         ::testing::Values(SoundCase{"Wave", testmedia::Tone, 2000000},
                                           SoundCase{"SongWithCoverArt", SongWithCover, 1000000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Player, WithoutASoundDevicePlaysSilentlyOnTheSystemClock) {
  TFFLogger logger(dispatcher);
  std::vector<std::string> lines;
  logger.OnLog = [&](uint32_t, TLogLevel level, const std::string& msg) {
    if (level == TLogLevel::llWarning) lines.push_back(msg);
  };
  const char* was = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = was ? was : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const bool opened = player->Open(Clip(), &screen, false);
  if (was) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(opened) << player->LastErrMsg();
  ASSERT_TRUE(WaitFor([&] { return seen.Count(TPlayState::psEnd) == 1; }));
  EXPECT_GE(seen.positions.size(), 3u);
  EXPECT_TRUE(std::is_sorted(seen.positions.begin(), seen.positions.end()));
  EXPECT_NEAR(seen.positions.back(), seen.duration, 100000);
  EXPECT_GT(seen.pictures, 1);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("no sound device") != std::string::npos; }),
            lines.end());
}

TEST_F(Player, StopWithWaitingEndsEverythingAndASecondStopDoesNothing) {
  ASSERT_TRUE(player->Open(Clip(), &screen, false));
  ASSERT_TRUE(WaitFor([&] { return seen.positions.size() >= 2 && seen.pictures > 0; }));
  player->Stop(true);
  dispatcher.RunPending();
  EXPECT_EQ(seen.states.back(), TPlayState::psStop);
  EXPECT_EQ(player->CurrentFrame().Width, 0);
  EXPECT_EQ(player->ScreenHandle(), &screen) << "kept for the repaint after the stop";
  seen = Seen{};
  player->Stop(true);
  player->Pause();
  player->Resume();
  player->Seek(0, sfAny, true);
  Idle();
  EXPECT_TRUE(seen.states.empty());
  EXPECT_TRUE(seen.positions.empty());
  EXPECT_EQ(seen.pictures, 0);
}

TEST_F(Player, StopWithoutWaitingThenAnotherOpenPlays) {
  ASSERT_TRUE(player->Open(Clip(), &screen, false));
  ASSERT_TRUE(WaitFor([&] { return !seen.positions.empty(); }));
  player->Stop(false);
  dispatcher.RunPending();
  EXPECT_EQ(seen.states.back(), TPlayState::psStop);
  seen = Seen{};
  OpenAndShowFirstPicture(Pictures());
  EXPECT_EQ(seen.positions.front(), 0) << "nothing of the stopped file arrives";
  EXPECT_EQ(seen.states, std::vector<TPlayState>{TPlayState::psPause});
}

struct BadCase {
  const char* name;
  std::string (*file)();
  const char* reason;  // part of LastErrMsg
};

class PlayerOpenFails : public Player, public ::testing::WithParamInterface<BadCase> {};

TEST_P(PlayerOpenFails, WithTheReasonAndNothingOpen) {
  const BadCase c = GetParam();
  OpenAndShowFirstPicture(Clip());
  seen = Seen{};
  EXPECT_FALSE(player->Open(c.file(), &screen, true));
  EXPECT_NE(player->LastErrMsg().find(c.reason), std::string::npos) << player->LastErrMsg();
  EXPECT_NE(player->LastErrMsg().find(c.file()), std::string::npos) << player->LastErrMsg();
  EXPECT_EQ(seen.duration, -2) << "no OnFileOpen";
  EXPECT_EQ(player->CurrentFrame().Width, 0);
  Idle();
  EXPECT_EQ(seen.states, std::vector<TPlayState>{TPlayState::psStop}) << "the file before was stopped";
  EXPECT_TRUE(seen.positions.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerOpenFails,
                         ::testing::Values(BadCase{"Missing", Missing, "No such file or directory"},
                                           BadCase{"NotMedia", testmedia::Text, "Invalid data"},
                                           BadCase{"Empty", testmedia::Empty, "Invalid data"},
                                           BadCase{"Pipe", testmedia::Pipe, "Not a regular file"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The brightest quarter of an RGB picture: 0 top left, 1 top right, 2 bottom
// left, 3 bottom right.
int BrightQuarter(const TVideoFrame& f) {
  int64_t sum[4] = {};
  for (int y = 0; y < f.Height; ++y)
    for (int x = 0; x < f.Width; ++x)
      for (int c = 0; c < 3; ++c)
        sum[(y >= f.Height / 2) * 2 + (x >= f.Width / 2)] += f.Rgb[(size_t(y) * f.Width + x) * 3 + c];
  return static_cast<int>(std::max_element(sum, sum + 4) - sum);
}

// A phone's portrait film: sideways pictures and the turn that stands them
// up. The player shows them upright, as the ffmpeg tool (the judge) does.
TEST_F(Player, PicturesFilmedSidewaysShowUpright) {
  const std::string dir = testmedia::FreshDir("player-turned");
  const std::string turned = dir + "/turned.mp4";
  ASSERT_TRUE(testmedia::Ffmpeg("-f lavfi -i color=c=black:size=96x72:rate=25:duration=0.4 "
                                "-vf drawbox=x=0:y=0:w=48:h=36:color=white:t=fill -c:v mpeg4 '" + dir + "/upright.mp4'"));
  ASSERT_TRUE(testmedia::Ffmpeg("-i '" + dir + "/upright.mp4' -c copy -metadata:s:v rotate=90 '" + turned + "'"));
  ASSERT_TRUE(testmedia::Ffmpeg("-i '" + turned + "' -c:v mpeg4 '" + dir + "/judge.mp4'"));
  const testmedia::Decoded judge = testmedia::DecodeAll(dir + "/judge.mp4");
  ASSERT_NE(judge.Find("video"), nullptr);
  ASSERT_EQ(judge.Find("video")->width, 72);
  const int quarter = judge.Find("video")->brightQuarter;
  ASSERT_NE(quarter, 0) << "the judge turned it";

  OpenAndShowFirstPicture(turned);
  EXPECT_EQ(seen.frameWidth, 72);
  EXPECT_EQ(seen.frameHeight, 96);
  EXPECT_EQ(seen.lastPicture.Width, 60);  // tall in the 80 x 80 area
  EXPECT_EQ(seen.lastPicture.Height, 80);
  EXPECT_EQ(BrightQuarter(seen.lastPicture), quarter);
  const TVideoFrame own = player->CurrentFrame();
  EXPECT_EQ(own.Width, 72);
  EXPECT_EQ(own.Height, 96);
  EXPECT_EQ(BrightQuarter(own), quarter);
}

// A damaged file: the decoder's own threads log what they find, each line
// handed to the main thread, which they wait for. A stop meanwhile must not
// wait for those threads on the main thread. The player runs on a thread of
// its own here (its dispatcher's main thread), so that a hang fails the test
// instead of holding up the run.
TEST(PlayerDamage, AStopWhileTheDecoderLogsDamageEnds) {
  const std::string dir = testmedia::FreshDir("player-damaged");
  const std::string damaged = dir + "/damaged.mkv";
  ASSERT_TRUE(testmedia::Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 "
                                "-c:v libx264 -preset ultrafast -g 250 '" + dir + "/whole.mkv'"));
  ASSERT_TRUE(testmedia::Ffmpeg("-i '" + dir + "/whole.mkv' -c copy -bsf:v noise=amount=100 '" + damaged + "'"));
  struct Run {
    std::atomic<bool> done{false};
    std::atomic<int> stops{0};
  };
  auto run = std::make_shared<Run>();
  std::thread([run, damaged] {
    TQueueDispatcher dispatcher;
    TFFLogger logger(dispatcher);
    int lines = 0;
    logger.OnLog = [&](uint32_t, TLogLevel, const std::string&) { ++lines; };
    TFFPlayer player(dispatcher);
    for (int i = 0; i < 5; ++i) {
      if (!player.Open(damaged, nullptr, false)) break;
      const int before = lines;
      dispatcher.WaitFor([&] { return lines > before + 3; }, 30000);  // the decoder is at work
      player.Stop(true);
      ++run->stops;
    }
    run->done = true;
  }).detach();
  for (int i = 0; i < 6000 && !run->done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!run->done) {
    // The stuck thread holds FFmpeg's log: nothing after this could run.
    ADD_FAILURE() << "the stop waited for the decoder's threads, which waited for it";
    std::fflush(nullptr);
    std::_Exit(1);
  }
  EXPECT_EQ(run->stops, 5);
}

TEST_F(Player, DestroyedWhilePlayingItStopsAndNoEventFollows) {
  ASSERT_TRUE(player->Open(Clip(), &screen, false));
  ASSERT_TRUE(WaitFor([&] { return seen.positions.size() >= 2; }));
  player.reset();
  seen = Seen{};
  Idle();
  EXPECT_TRUE(seen.states.empty());
  EXPECT_TRUE(seen.positions.empty());
  EXPECT_EQ(seen.pictures, 0);
}

}  // namespace
