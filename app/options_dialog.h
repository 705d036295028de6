// The options dialog: worker priority, simultaneous conversions, the
// engine's real-time preview, the after-work action and the existing-file
// choice. Created once, hidden between uses; the main window reads its
// controls at the moment it needs a setting.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>

#include "app/user_dialogs.h"
#include "engine/ffmpeg_vcl.h"
#include "settings/ini_file.h"

namespace app {

enum class AfterWork { OpenFolder, PowerOff, PlaySound, Nothing };

class TForm5 final : public QDialog {
  Q_OBJECT
 public:
  // previewSwitch follows the real-time preview box at once.
  TForm5(settings::IniFile& ini, TUserDialogs& dialogs, std::function<void(bool)> previewSwitch,
         QWidget* parent = nullptr);

  QTabWidget* bsSkinPageControl1;
  QGroupBox* bsSkinGroupBox1;  // 转换时CPU利用方式
  QRadioButton *rbIdle, *rbLowest, *rbLower, *rbNormal;
  QGroupBox* bsSkinGroupBox2;  // 转换参数
  QComboBox* cbThreadCount;
  QCheckBox* cbMultiThread;  // hidden, always ticked
  QCheckBox* cbPreview;
  QGroupBox* bsSkinGroupBox3;  // 转换工作完成后
  QRadioButton *rbOpenFolder, *rbPowerOff, *rbPlaySound, *rbNothing;
  QGroupBox* bsSkinGroupBox4;  // 如果输出文件存在时
  QRadioButton *rbOverwrite, *rbRename;
  QPushButton *btnOK, *btnCancel;

  void ReadIni();   // 读取ini
  bool WriteIni();  // 写ini; false when a write was refused (the error is shown)

  // The priority ticked last in the order idle, lowest, lower, normal; current
  // when none is ticked.
  TThreadPriority ChosenPriority(TThreadPriority current) const;
  int SimultaneousCount() const;
  AfterWork AfterWorkChoice() const;
  bool OverwriteChosen() const;

 private:
  settings::IniFile& ini_;
  TUserDialogs& dialogs_;
};

}  // namespace app
