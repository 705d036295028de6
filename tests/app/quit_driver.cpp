// Stands in for `quorvane` in the quit-signal test: the same program, started
// with a clip on its command line, then driven as a user would: the clip
// joins the queue, its preview plays, a batch to "MP4 H264编码视频" starts
// and is paused once its temporary output exists, and the options dialog is
// open. Then it prints "ready" and waits for the signal. Settings and output
// go under $QV_DRIVER_WORK.
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "app/program.h"

namespace fs = std::filesystem;

namespace {

bool HasTemporaryOutput(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".part") return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = qEnvironmentVariable("QV_DRIVER_WORK").toStdString();
  fs::create_directories(work / "exe");
  int status = 0, signal = 0;
  {
    app::TProgram program(argc, argv, settings::AppPaths::Under(work / "exe", work / "home"));
    TForm1* form1 = program.MainWindow();
    form1->SelectCategory(2);
    form1->SelectFormat(4);
    int stage = 0;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
      switch (stage) {
        case 0:  // the command line's clip is in the queue, previewed paused
          if (form1->Entries().Count() != 1) return;
          form1->bsSkinButton13Click();
          stage = 1;
          return;
        case 1:  // the preview plays
          if (form1->bsSkinSlider1->value() <= 0) return;
          form1->btnStartClick();
          stage = 2;
          return;
        case 2:  // the conversion writes its temporary file
          if (!HasTemporaryOutput(form1->FileOutPutPath)) {
            if (!form1->bsSkinButton9->isEnabled()) {
              std::puts("batch ended before it could be paused");
              std::exit(2);
            }
            return;
          }
          form1->btnPauseClick();
          QTimer::singleShot(0, form1, &TForm1::N20Click);  // a modal dialog's own loop
          stage = 3;
          return;
        case 3:
          if (!QApplication::activeModalWidget()) return;
          steps.stop();
          std::puts("ready");
          std::fflush(stdout);
          return;
      }
    });
    steps.start(20);
    status = program.Exec();
    signal = program.QuitSignal();
  }
  app::ExitAfter(status, signal);
}
