// How long the preview takes to show the picture of a seek far from the key
// frame it must decode from: a 720p H.264 file with a single key frame, a
// seek to 9 s while paused, timed from the Seek call to the picture reaching
// the host, in wall time and in the process's processor time (which a busy
// machine does not stretch). Several rounds; prints each and the medians.
//   build/bench/player_seek [rounds] [file]
// Without a file it makes one with the ffmpeg tool in bench/out/.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dispatcher.h"
#include "engine/player.h"

namespace {

double ProcessorMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string MakeInput() {
  const std::filesystem::path dir = std::filesystem::path(QV_SOURCE_DIR) / "bench" / "out";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "seek-720p-one-key-frame.mp4").string();
  if (!std::filesystem::exists(path)) {
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=12 "
        "-f lavfi -i sine=duration=12 -c:v libx264 -preset veryfast -g 1000 -keyint_min 1000 -sc_threshold 0 "
        "-c:a aac '" + path + "'";
    if (std::system(command.c_str()) != 0) return {};
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::string file = argc > 2 ? argv[2] : MakeInput();
  if (file.empty()) {
    std::fprintf(stderr, "could not make the input (needs the ffmpeg tool)\n");
    return 2;
  }
  TQueueDispatcher dispatcher;
  TFFPlayer player(dispatcher);
  int64_t shownPts = -1;
  std::chrono::steady_clock::time_point shownAt;
  double shownCpu = 0;
  player.OnFileOpen = [](int64_t, int, int, int& w, int& h) {
    w = 240;  // the window's preview surface
    h = 145;
  };
  player.OnVideoFrame = [&](TScreenHandle, const TVideoFrame& f) {
    if (shownPts < 0) {
      shownPts = f.Pts;
      shownAt = std::chrono::steady_clock::now();
      shownCpu = ProcessorMs();
    }
  };
  std::vector<double> ms, cpu;
  for (int round = 0; round < rounds; ++round) {
    shownPts = -1;
    if (!player.Open(file, nullptr, true)) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), player.LastErrMsg().c_str());
      return 1;
    }
    dispatcher.WaitFor([&] { return shownPts >= 0; }, 30000);
    shownPts = -1;
    const auto asked = std::chrono::steady_clock::now();
    const double askedCpu = ProcessorMs();
    player.Seek(9000000, sfNone, false);
    if (!dispatcher.WaitFor([&] { return shownPts >= 0; }, 30000)) {
      std::fprintf(stderr, "no picture after the seek\n");
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(shownAt - asked).count());
    cpu.push_back(shownCpu - askedCpu);
    std::printf("round %d: picture at %.3f s shown %.0f ms after the seek (%.0f ms of processor time)\n", round + 1,
                shownPts / 1e6, ms.back(), cpu.back());
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("seek 9 s past the only key frame: median %.0f ms (min %.0f, max %.0f), processor time median %.0f ms "
              "(%d rounds)\n", ms[ms.size() / 2], ms.front(), ms.back(), cpu[cpu.size() / 2], rounds);
  return 0;
}
