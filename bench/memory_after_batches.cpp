// The main window's resident memory across batches, offscreen:
//   memory_after_batches [batches] [files] [seconds] [category] [format]
// (the format by its positions in the two lists; default "MP4视频", its
// first format, MPEG-4 with MP3 sound) adds one generated video clip and reads the resident size, adds the rest,
// then runs the batches (all files at once) and reads the resident size of
// the idle window after each. Prints one line per reading, in MB.
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/offscreen_window.h"
#include "tests/support/media.h"

namespace {

double ResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Lets the window settle: pending events, the engine's last reports.
void Idle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);
  const int batches = argc > 1 ? std::atoi(argv[1]) : 3;
  const int files = argc > 2 ? std::atoi(argv[2]) : 19;
  const double seconds = argc > 3 ? std::atof(argv[3]) : 10;
  const int category = argc > 4 ? std::atoi(argv[4]) : 2;
  const int format = argc > 5 ? std::atoi(argv[5]) : 0;

  OffscreenWindow window(files);
  TempDir& dir = window.dir;
  ScriptedDialogs& dialogs = window.dialogs;
  TForm1& form1 = window.form1;

  QStringList clips;
  for (int i = 0; i < files; ++i)
    clips << QString::fromStdString(
        testmedia::Clip(dir.path() / "in" / ("clip" + std::to_string(i) + ".mkv"), seconds, "640x360").string());
  form1.SelectCategory(category);
  form1.SelectFormat(format);
  std::printf("start: %.1f MB\n", ResidentMb());
  dialogs.fileLists = {{clips.front()}};
  form1.Button8Click();
  Idle(500);
  const double afterFirstAdd = ResidentMb();
  std::printf("after the first add: %.1f MB\n", afterFirstAdd);
  dialogs.fileLists = {clips.mid(1)};
  form1.Button8Click();
  Idle(500);
  std::printf("after adding %d files: %.1f MB\n", form1.Entries().Count(), ResidentMb());

  for (int b = 1; b <= batches; ++b) {
    QSignalSpy ended(&form1, &TForm1::BatchEnded);
    QElapsedTimer t;
    t.start();
    form1.btnStartClick();
    while (ended.count() == 0) ended.wait(200);
    const qint64 ms = t.elapsed();
    Idle(2000);
    std::printf("idle after batch %d (%.1f s): %.1f MB, %+.1f MB against the first add\n", b, ms / 1000.0,
                ResidentMb(), ResidentMb() - afterFirstAdd);
  }
  return 0;
}
