/*
 * Builds the options dialog in code: two tabs of radio groups, a thread-count list and check
 * boxes, then loads their state from the ini file. The main window reads the controls directly
 * when it needs a setting, so what is ticked, not what is stored, is in force. OK stores the
 * controls and closes only when the write succeeds. Radio buttons that share a group box exclude
 * each other, so each group has one ticked at a time.
 */
#include "app/options_dialog.h"

#include <QLabel>

#include "settings/stored_settings.h"

namespace app {
namespace {

// Radio buttons stacked at one fixed left edge; the callers pass tops 32 pixels apart.
QRadioButton* Radio(QGroupBox* group, const char* name, const QString& text, int top) {
  auto* r = new QRadioButton(text, group);
  r->setObjectName(name);
  r->setGeometry(24, top, 400, 24);
  return r;
}

QGroupBox* Group(QWidget* page, const char* name, const QString& title, QRect geometry) {
  auto* g = new QGroupBox(title, page);
  g->setObjectName(name);
  g->setGeometry(geometry);
  return g;
}

// Position of the first ticked button in the given order, or -1 when none is; e.g. rbPlaySound
// ticked in {rbOpenFolder, rbPowerOff, rbPlaySound, rbNothing} gives 2.
int CheckedIndex(std::initializer_list<const QRadioButton*> buttons) {
  int i = 0;
  for (const QRadioButton* b : buttons) {
    if (b->isChecked()) return i;
    ++i;
  }
  return -1;
}

}  // namespace

TForm5::TForm5(settings::IniFile& ini, TUserDialogs& dialogs, std::function<void(bool)> previewSwitch,
               QWidget* parent)
    : QDialog(parent), ini_(ini), dialogs_(dialogs) {
  setObjectName("Form5");
  setWindowTitle("选项");
  // Only a title is asked for, so the customize hint drops the other window buttons and the dialog
  // is left through OK or Cancel.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(542, 550);
  setModal(true);

  bsSkinPageControl1 = new QTabWidget(this);
  bsSkinPageControl1->setObjectName("bsSkinPageControl1");
  bsSkinPageControl1->setGeometry(10, 10, 522, 480);

  auto* cpu = new QWidget;
  bsSkinGroupBox1 = Group(cpu, "bsSkinGroupBox1", "转换时CPU利用方式", {12, 12, 492, 170});
  rbIdle = Radio(bsSkinGroupBox1, "rbIdle", "系统空闲时进行", 30);
  rbLowest = Radio(bsSkinGroupBox1, "rbLowest", "最低优先级进行", 62);
  rbLower = Radio(bsSkinGroupBox1, "rbLower", "较低优先级进行", 94);
  rbNormal = Radio(bsSkinGroupBox1, "rbNormal", "正常优先级进行", 126);
  rbNormal->setChecked(true);
  bsSkinGroupBox2 = Group(cpu, "bsSkinGroupBox2", "转换参数", {12, 196, 492, 150});
  auto* countLabel = new QLabel("程序最大运行线程数--（同时进行转换的文件个数）", bsSkinGroupBox2);
  countLabel->setGeometry(24, 30, 450, 24);
  cbThreadCount = new QComboBox(bsSkinGroupBox2);
  cbThreadCount->setObjectName("cbThreadCount");
  cbThreadCount->setGeometry(24, 60, 120, 26);
  // Items "1" to "19", so an item's index is its count minus one, which ReadIni relies on when it
  // selects threadCount - 1.
  for (int i = 1; i <= 19; ++i) cbThreadCount->addItem(QString::number(i));
  cbThreadCount->setMaxVisibleItems(19);
  cbMultiThread = new QCheckBox("启用多线程模式   （同时进行转换的视频个数）", bsSkinGroupBox2);
  cbMultiThread->setObjectName("cbMultiThread");
  cbMultiThread->setGeometry(24, 130, 450, 24);
  cbMultiThread->setChecked(true);
  // Kept ticked and hidden: SimultaneousCount still checks it, and while it stays ticked the count
  // list stays enabled.
  cbMultiThread->hide();
  cbPreview = new QCheckBox("转换时进行实时视频预览", bsSkinGroupBox2);
  cbPreview->setObjectName("cbPreview");
  cbPreview->setGeometry(24, 100, 450, 24);
  bsSkinPageControl1->addTab(cpu, "CPU设置");

  auto* general = new QWidget;
  bsSkinGroupBox3 = Group(general, "bsSkinGroupBox3", "转换工作完成后", {12, 12, 492, 170});
  rbOpenFolder = Radio(bsSkinGroupBox3, "rbOpenFolder", "自动打开输出文件夹", 30);
  rbPowerOff = Radio(bsSkinGroupBox3, "rbPowerOff", "自动关闭计算机", 62);
  rbPlaySound = Radio(bsSkinGroupBox3, "rbPlaySound", " 播放提示音乐", 94);
  rbNothing = Radio(bsSkinGroupBox3, "rbNothing", "不进行任何操作", 126);
  rbOpenFolder->setChecked(true);
  bsSkinGroupBox4 = Group(general, "bsSkinGroupBox4", "如果输出文件存在时", {12, 196, 492, 110});
  rbOverwrite = Radio(bsSkinGroupBox4, "rbOverwrite", "直接覆盖输出文件", 30);
  rbRename = Radio(bsSkinGroupBox4, "rbRename", "自动重命名输出文件", 62);
  rbRename->setChecked(true);
  bsSkinPageControl1->addTab(general, "常规设置");

  btnOK = new QPushButton("确定", this);
  btnOK->setObjectName("btnOK");
  btnOK->setGeometry(300, 505, 100, 30);
  btnOK->setDefault(true);
  btnCancel = new QPushButton("取消", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setGeometry(420, 505, 100, 30);

  // The preview follows the box at once, before OK; a null previewSwitch is skipped.
  connect(cbPreview, &QCheckBox::toggled, this, [previewSwitch](bool on) {
    if (previewSwitch) previewSwitch(on);
  });
  connect(cbMultiThread, &QCheckBox::toggled, cbThreadCount, &QWidget::setEnabled);
  connect(btnOK, &QPushButton::clicked, this, [this] {
    if (WriteIni()) accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // After the connections, so a stored preview choice that ticks the box already reaches
  // previewSwitch.
  ReadIni();
}

void TForm5::ReadIni() {
  try {
    const settings::StoredOptions o = settings::ReadOptions(ini_);
    // Stored counts map to list items one below: 4 selects index 3, the item "4".
    cbThreadCount->setCurrentIndex(o.threadCount - 1);
    (std::array{rbOpenFolder, rbPowerOff, rbPlaySound, rbNothing})[o.afterDone]->setChecked(true);
    (std::array{rbIdle, rbLowest, rbLower, rbNormal})[o.threadPriority]->setChecked(true);
    (o.overwriteFile == 0 ? rbOverwrite : rbRename)->setChecked(true);
    cbPreview->setChecked(o.showPreview);
  } catch (const settings::IniWriteError& e) {
    dialogs_.Information(parentWidget(), "QuorvaneMP3格式转换器", QString::fromStdString(e.what()));
  }
}

// Writes the controls through settings::WriteOptions, the thread count as the list's text and each
// radio group as its CheckedIndex position. On a write error the message is shown over this dialog
// and false keeps it open.
bool TForm5::WriteIni() {
  try {
    settings::WriteOptions(
        ini_, {.threadCountText = cbThreadCount->currentText().toStdString(),
               .multiThread = cbMultiThread->isChecked(),
               .afterDone = CheckedIndex({rbOpenFolder, rbPowerOff, rbPlaySound, rbNothing}),
               .showPreview = cbPreview->isChecked(),
               .threadPriority = CheckedIndex({rbIdle, rbLowest, rbLower, rbNormal}),
               .overwriteFile = CheckedIndex({rbOverwrite, rbRename})});
    return true;
  } catch (const settings::IniWriteError& e) {
    dialogs_.Information(this, "QuorvaneMP3格式转换器", QString::fromStdString(e.what()));
    return false;
  }
}

TThreadPriority TForm5::ChosenPriority(TThreadPriority current) const {
  TThreadPriority p = current;
  if (rbIdle->isChecked()) p = TThreadPriority::tpIdle;
  if (rbLowest->isChecked()) p = TThreadPriority::tpLowest;
  if (rbLower->isChecked()) p = TThreadPriority::tpLower;
  if (rbNormal->isChecked()) p = TThreadPriority::tpNormal;
  return p;
}

// 1 when multithreading is off or the list text is not a number; otherwise the chosen item, 1 to
// 19.
int TForm5::SimultaneousCount() const {
  if (!cbMultiThread->isChecked()) return 1;
  bool ok = false;
  const int n = cbThreadCount->currentText().toInt(&ok);
  return ok ? n : 1;
}

// Tested in the group's order; with nothing ticked the result is Nothing.
AfterWork TForm5::AfterWorkChoice() const {
  if (rbOpenFolder->isChecked()) return AfterWork::OpenFolder;
  if (rbPowerOff->isChecked()) return AfterWork::PowerOff;
  if (rbPlaySound->isChecked()) return AfterWork::PlaySound;
  return AfterWork::Nothing;
}

bool TForm5::OverwriteChosen() const { return rbOverwrite->isChecked(); }

}  // namespace app
