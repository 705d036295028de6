// How well the status line's remaining time meets the truth, offscreen:
//   remaining_time [files] [seconds] [at once] [category] [format]
// adds equal generated clips (640x360, default 6 of 20 s, one at a time, to
// "MP4 H264编码视频"), runs the batch, reads the status line every quarter of
// a second, and once the batch has ended sets each remaining time read after
// the first tenth beside the time the batch really still took. Prints the
// readings and the largest error of those with 3 s or more still to go (the
// line shows whole seconds, which below that are most of the error).
#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/offscreen_window.h"
#include "tests/support/media.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);
  const int files = argc > 1 ? std::atoi(argv[1]) : 6;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 20;
  const int atOnce = argc > 3 ? std::atoi(argv[3]) : 1;
  const int category = argc > 4 ? std::atoi(argv[4]) : 2;
  const int format = argc > 5 ? std::atoi(argv[5]) : 4;

  OffscreenWindow window(atOnce);
  TempDir& dir = window.dir;
  ScriptedDialogs& dialogs = window.dialogs;
  TForm1& form1 = window.form1;

  const auto clip = testmedia::Clip(dir.path() / "in" / "clip0.mp4", seconds, "640x360");
  QStringList list;
  for (int i = 0; i < files; ++i) {
    const auto copy = dir.path() / "in" / ("clip" + std::to_string(i + 1) + ".mp4");
    std::filesystem::copy_file(clip, copy);
    list << QString::fromStdString(copy.string());
  }
  form1.SelectCategory(category);
  form1.SelectFormat(format);
  dialogs.fileLists = {list};
  form1.Button8Click();

  struct Reading {
    double at;        // seconds since the start
    int percent;      // overall progress shown
    double remaining;  // seconds shown
  };
  std::vector<Reading> readings;
  const QRegularExpression line("总进度 (\\d+)%.*剩余 (\\d\\d):(\\d\\d):(\\d\\d)");
  QSignalSpy ended(&form1, &TForm1::BatchEnded);
  QElapsedTimer clock;
  clock.start();
  form1.btnStartClick();
  while (ended.isEmpty()) {
    ended.wait(250);
    const auto m = line.match(form1.lblQueueStatus->text());
    if (m.hasMatch())
      readings.push_back({clock.elapsed() / 1000.0, m.captured(1).toInt(),
                          m.captured(2).toInt() * 3600.0 + m.captured(3).toInt() * 60 + m.captured(4).toInt()});
  }
  const double total = clock.elapsed() / 1000.0;
  std::printf("%d files of %.0f s, %d at once: the batch took %.1f s\n", files, seconds, atOnce, total);
  std::printf("%8s %8s %10s %10s %8s\n", "at s", "done %", "shown s", "truth s", "error");
  double worst = 0;
  for (const Reading& r : readings) {
    if (r.percent < 10) continue;
    const double truth = total - r.at;
    const double error = truth > 0 ? (r.remaining - truth) / truth : 0;
    std::printf("%8.2f %8d %10.0f %10.1f %+7.1f%%\n", r.at, r.percent, r.remaining, truth, error * 100);
    if (truth >= 3) worst = std::max(worst, std::fabs(error));
  }
  std::printf("largest error with 3 s or more to go: %.1f%%\n", worst * 100);
  return 0;
}
