// The main window as the benchmarks drive it: offscreen, in a settings and
// home folder of its own (removed at the end), with stand-in dialogs and
// desktop actions as the window's tests use, `atOnce` conversions at a time
// and no after-work action. Build it after the QApplication.
#pragma once

#include <algorithm>
#include <filesystem>

#include "app/main_window.h"
#include "app/options_dialog.h"
#include "settings/ini_file.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/temp_dir.h"

struct OffscreenWindow {
  explicit OffscreenWindow(int atOnce) {
    std::filesystem::create_directories(dir.path() / "exe");
    form1.SetOptionsDialog(&form5);
    form5.cbThreadCount->setCurrentIndex(std::clamp(atOnce, 1, 19) - 1);
    form5.rbNothing->setChecked(true);
  }

  TempDir dir;
  settings::AppPaths paths = settings::AppPaths::Under(dir.path() / "exe", dir.path() / "home");
  ScriptedDialogs dialogs;
  RecordingActions actions;
  TForm1 form1{paths, dialogs, actions};
  settings::IniFile ini{paths.iniFile};
  app::TForm5 form5{ini, dialogs, [this](bool on) { form1.Engine().SetPreview(on); }, &form1};
};
