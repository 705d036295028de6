// A main window on a fresh folder: option.ini and the default folders live
// in a temporary folder, dialogs and desktop services are stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/main_window.h"
#include "app/options_dialog.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/temp_dir.h"

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }

  void Open() {
    std::filesystem::create_directories(dir / "exe");
    paths = settings::AppPaths::Under(dir / "exe", dir / "home");
    form5.reset();
    form1.reset();
    form1 = std::make_unique<TForm1>(paths, dialogs, actions);
    ini = std::make_unique<settings::IniFile>(paths.iniFile);
    form5 = std::make_unique<app::TForm5>(
        *ini, dialogs, [this](bool on) { form1->Engine().SetPreview(on); }, form1.get());
    form1->SetOptionsDialog(form5.get());
  }

  // An entry as an add would leave it, without probing a file.
  void AddRow(const std::string& input, const std::string& output, int selectionCode,
              const std::string& choices) {
    queue::Row r;
    r[queue::colInputFile] = input;
    r[queue::colOutputFile] = output;
    r[queue::colTaskNumber] = std::to_string(form1->Entries().Count() + 1);
    r[queue::colSelectionCode] = std::to_string(selectionCode);
    r[queue::colChoices] = choices;
    form1->Entries().Append(r);
    form1->Entries().StorePair(form1->Entries().NextFreePair(), {}, {});
  }

  TempDir dir;
  settings::AppPaths paths;
  ScriptedDialogs dialogs;
  RecordingActions actions;
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<settings::IniFile> ini;
  std::unique_ptr<app::TForm5> form5;
};
