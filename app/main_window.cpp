// The main window: construction, layout, start-up, control states, close.
#include "app/main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include "app/live_preview.h"
#include "app/options_dialog.h"
#include "app/queue_list_model.h"
#include "catalogue/formats.h"

using app::Control;
using app::Operation;

namespace {

// Positions are absolute, since the window has a fixed size and no layouts. StrongFocus lets Tab
// reach every button.
QToolButton* Button(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                    const QString& hint = {}) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setGeometry(geometry);
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

// Toolbar buttons share a top of 8 and a height of 62, with a 32 px icon above the caption.
QToolButton* ToolbarButton(QWidget* parent, const char* name, const QString& caption, int left,
                           int width) {
  auto* b = Button(parent, name, caption, QRect(left, 8, width, 62));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setIconSize(QSize(32, 32));
  return b;
}

// adjustSize fits the label to its text, since there is no layout to size it.
QLabel* Label(QWidget* parent, const QString& text, QPoint at) {
  auto* l = new QLabel(text, parent);
  l->move(at);
  l->adjustSize();
  return l;
}

QAction* Item(QMenu* menu, const char* name, const QString& caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  return a;
}

}  // namespace

// The order matters. The dispatcher wakeup and the engine objects come before the widgets, the
// widgets before the control states and event filters, and StartUp last, once everything it
// touches exists.
TForm1::TForm1(const settings::AppPaths& paths, app::TUserDialogs& dialogs,
               run::TSystemActions& actions, QWidget* parent)
    : QWidget(parent),
      paths_(paths),
      ini_(paths.iniFile),
      dialogs_(dialogs),
      actions_(actions) {
  setObjectName("Form1");
  setWindowTitle(kAppTitle);
  // A minimise button only (and the close button the desktop expects).
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(839, 527);

  // Reports of the engine's threads run here, on the window's thread.
  dispatcher_.SetWakeup([this] {
    // The wakeup may be called from an engine thread. Each call queues one RunPending onto the
    // window's thread, where the engine's callbacks then run.
    QMetaObject::invokeMethod(this, [this] { dispatcher_.RunPending(); }, Qt::QueuedConnection);
  });
  FFLogger = std::make_unique<TFFLogger>(dispatcher_);
  FFLogger->OnLog = [this](uint32_t id, TLogLevel level, const std::string& msg) {
    FFLoggerLog(id, level, msg);
  };
  FFVCL = std::make_unique<TFFmpegVCL>(dispatcher_);
  FFVCL->OnProgress = [this](const TProgressInfo& i) { FFVCLProgress(i); };
  FFVCL->OnTerminate = [this](const TTerminateInfo& i) { FFVCLTerminate(i); };
  // The preview window exists before the callback that uses it is set, so a frame never finds
  // livePreview_ unset.
  livePreview_ = new app::TLivePreview(this);
  FFVCL->OnPreviewFrame = [this](const TPreviewFrame& f) { livePreview_->ShowFrame(f); };
  FFPlayer = std::make_unique<TFFPlayer>(dispatcher_);

  BuildMenus();
  BuildToolbar();
  BuildPreviewPane();
  BuildQueuePanel();
  BuildSettingsTabs();
  // The log lies on a panel outside the client area: a record, not a view.
  auto* logPanel = new QWidget(this);
  logPanel->setObjectName("Panel1");
  logPanel->setGeometry(0, 600, 839, 120);
  mmoLog = new QPlainTextEdit(logPanel);
  mmoLog->setObjectName("mmoLog");
  mmoLog->setReadOnly(true);
  mmoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmoLog->setGeometry(0, 0, 839, 120);
  BuildControlStates();
  BuildShortcuts();
  // Filters go on once every control exists: the handlers look at several.
  for (QObject* o : std::initializer_list<QObject*>{bsSkinSlider1, bsSkinButton23, edt, bsSkinPanel5,
                                                    lvFiles->viewport(), Video_OutPut_Folder_Edit})
    o->installEventFilter(this);
  // Single-shot: each start fires one WriteSession.
  sessionTimer_ = new QTimer(this);
  sessionTimer_->setSingleShot(true);
  connect(sessionTimer_, &QTimer::timeout, this, &TForm1::WriteSession);
  statusTimer_ = new QTimer(this);
  // Once started, it fires every second to refresh the queue's status line.
  statusTimer_->setInterval(1000);
  connect(statusTimer_, &QTimer::timeout, this, &TForm1::UpdateQueueStatus);
  Connect();
  ConnectPreview();
  StartUp();
}

TForm1::~TForm1() {
  // The session is written first, while every control and the engine still exist.
  WriteSession();
  // Nothing of the engine may call into a half-destroyed window.
  DetachAndStop();
  // OnFileOpen is cleared before Stop so that stopping cannot report back into the window.
  FFPlayer->OnFileOpen = nullptr;
  FFPlayer->Stop(true);
  // The list's model reads and observes queue_, a member that is gone before
  // QWidget deletes the children: the model goes first.
  lvFiles->setModel(nullptr);
  delete model_;
}

void TForm1::SetOptionsDialog(app::TForm5* dialog) { form5_ = dialog; }

void TForm1::BuildMenus() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName("MainMenu1");
  // Not native, so the bar stays inside the window at its fixed geometry instead of going to a
  // desktop-wide menu.
  MainMenu1->setNativeMenuBar(false);
  MainMenu1->setGeometry(0, 0, 839, 22);

  QMenu* file = MainMenu1->addMenu("文件(&F)");
  N3 = Item(file, "N3", "添加一个文件");
  N4 = Item(file, "N4", "添加多个文件");
  N6 = Item(file, "N6", "添加整个目录");
  file->addSeparator();
  N8 = Item(file, "N8", "退出");

  QMenu* edit = MainMenu1->addMenu("编辑(&E)");
  N111 = Item(edit, "N111", "上移文件");
  N2221 = Item(edit, "N2221", "下移文件");
  edit->addSeparator();
  N13 = Item(edit, "N13", "删除选择");
  N14 = Item(edit, "N14", "清空文件");
  edit->addSeparator();
  N26 = Item(edit, "N26", "重新命名");
  edit->addSeparator();
  N28 = Item(edit, "N28", "应用到全部");

  QMenu* action = MainMenu1->addMenu("动作(&A)");
  N7 = Item(action, "N7", "开始转换");
  N16 = Item(action, "N16", "停止转换");
  action->addSeparator();
  N17 = Item(action, "N17", "暂停转换");
  N18 = Item(action, "N18", "继续继续");

  QMenu* function = MainMenu1->addMenu("功能(&T)");
  N20 = Item(function, "N20", "转换设置");
  N23 = Item(function, "N23", "软件皮肤");

  QMenu* help = MainMenu1->addMenu("帮助(&H)");
  N15 = Item(help, "N15", "帮助系统");
  N15->setShortcut(QKeySequence(Qt::Key_F1));
  N15->setShortcutContext(Qt::WindowShortcut);
  // Added to the window as well, so that F1 works while the menu is closed; WindowShortcut limits
  // it to this window.
  addAction(N15);
  help->addSeparator();
  N19 = Item(help, "N19", "官方网站");
  N5 = Item(help, "N5", "关于软件");

  // The add button's drop-down menu; its three items repeat the captions of the File menu's add
  // items.
  bsSkinPopupMenu1 = new QMenu(this);
  bsSkinPopupMenu1->setObjectName("bsSkinPopupMenu1");
  N21 = Item(bsSkinPopupMenu1, "N21", "添加一个文件");
  N22 = Item(bsSkinPopupMenu1, "N22", "添加多个文件");
  N24 = Item(bsSkinPopupMenu1, "N24", "添加整个目录");
}

void TForm1::BuildToolbar() {
  auto* bar = new QWidget(this);
  bar->setObjectName("bsSkinPanel1");
  bar->setGeometry(0, 22, 839, 79);
  bsSkinMenuSpeedButton1 = ToolbarButton(bar, "bsSkinMenuSpeedButton1", "添加", 9, 86);
  bsSkinMenuSpeedButton1->setMenu(bsSkinPopupMenu1);
  bsSkinMenuSpeedButton1->setPopupMode(QToolButton::InstantPopup);
  bsSkinButton2 = ToolbarButton(bar, "bsSkinButton2", "开始", 117, 74);
  bsSkinButton9 = ToolbarButton(bar, "bsSkinButton9", "停止", 197, 78);
  bsSkinButton10 = ToolbarButton(bar, "bsSkinButton10", "暂停", 281, 74);
  // Pause and resume share one position; the control-state table shows one and hides the other.
  bsSkinButton11 = ToolbarButton(bar, "bsSkinButton11", "继续", 281, 74);
  bsSkinButton12 = ToolbarButton(bar, "bsSkinButton12", "选项", 377, 74);
  bsSkinButton1 = ToolbarButton(bar, "bsSkinButton1", "皮肤", 461, 74);
  bsSkinButton1->hide();
}

void TForm1::BuildPreviewPane() {
  bsSkinPanel3 = new QGroupBox("视频预览", this);
  bsSkinPanel3->setObjectName("bsSkinPanel3");
  bsSkinPanel3->setGeometry(6, 105, 259, 238);
  Panel6 = new app::TVideoSurface(bsSkinPanel3);
  Panel6->setObjectName("Panel6");
  // Written as window coordinates minus the group box's origin (6, 105), so the numbers read like
  // positions in the window.
  Panel6->setGeometry(15 - 6, 132 - 105, 240, 145);
  bsSkinSlider1 = new QSlider(Qt::Horizontal, bsSkinPanel3);
  bsSkinSlider1->setObjectName("bsSkinSlider1");
  bsSkinSlider1->setGeometry(3 + 6, 170 + 5, 241, 26);
  // An empty range keeps the slider at 0 until a range is set.
  bsSkinSlider1->setRange(0, 0);
  const int top = 205;
  bsSkinButton13 = Button(bsSkinPanel3, "bsSkinButton13", {}, QRect(10, top, 28, 26), "播放");
  bsSkinButton14 = Button(bsSkinPanel3, "bsSkinButton14", {}, QRect(42, top, 28, 26), "暂停");
  bsSkinButton15 = Button(bsSkinPanel3, "bsSkinButton15", {}, QRect(74, top, 28, 26), "停止");
  bsSkinButton16 = Button(bsSkinPanel3, "bsSkinButton16", {}, QRect(106, top, 28, 26), "静音");
  // Shares bsSkinButton16's position and starts hidden.
  bsSkinButton20 = Button(bsSkinPanel3, "bsSkinButton20", {}, QRect(106, top, 28, 26), "静音");
  bsSkinButton20->hide();
  bsSkinButton22 = Button(bsSkinPanel3, "bsSkinButton22", {}, QRect(188, top, 28, 26), "快照");
  bsSkinButton23 = Button(bsSkinPanel3, "bsSkinButton23", {}, QRect(220, top, 28, 26), "设置");
  BuildSnapshotMenu();
}

void TForm1::BuildQueuePanel() {
  bsSkinPanel4 = new QWidget(this);
  bsSkinPanel4->setObjectName("bsSkinPanel4");
  bsSkinPanel4->setGeometry(274, 107, 552, 236);
  lvFiles = new QTreeView(bsSkinPanel4);
  lvFiles->setObjectName("lvFiles");
  // The list with the horizontal scroll bar under it.
  lvFiles->setGeometry(7, 10, 538, 162);
  // The model keeps a reference to queue_ and reads the output folder through the callback, so it
  // sees FileOutPutPath as it is at each read.
  model_ = new app::QueueListModel(queue_, this);
  model_->SetOutputFolder([this] { return QString::fromStdString(FileOutPutPath); });
  lvFiles->setModel(model_);
  lvFiles->setRootIsDecorated(false);
  lvFiles->setItemsExpandable(false);
  lvFiles->setUniformRowHeights(true);
  lvFiles->setAllColumnsShowFocus(true);
  lvFiles->setSelectionMode(QAbstractItemView::SingleSelection);
  lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A long path keeps its beginning and its file name; the tooltip has it whole.
  lvFiles->setTextElideMode(Qt::ElideMiddle);
  lvFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Drops arrive at the viewport, where the event filter handles them; the view itself must accept
  // drops as well.
  lvFiles->setAcceptDrops(true);
  lvFiles->viewport()->setAcceptDrops(true);
  // Grid lines come from a right and bottom border on every cell, in the palette's midlight
  // colour.
  lvFiles->setStyleSheet("QTreeView::item { border-right: 1px solid palette(midlight);"
                         " border-bottom: 1px solid palette(midlight); }");
  QHeaderView* header = lvFiles->header();
  header->setStretchLastSection(false);
  header->setSectionsMovable(false);
  // Widths come from the queue's column table; a width of 0 hides the column.
  for (int c = 0; c < queue::kColumnCount; ++c) {
    const int width = queue::ColumnAt(c).width;
    // Hidden columns carry data; the user cannot widen them.
    header->setSectionHidden(c, width == 0);
    if (width > 0) header->resizeSection(c, width);
  }
  // On the list's viewport, which clips it as the rows scroll under it.
  edt = new QLineEdit(lvFiles->viewport());
  edt->setObjectName("edt");
  edt->setFrame(false);
  edt->hide();
  // While the rename editor is open, scrolling either way moves it to stay over its row.
  for (QScrollBar* bar : {lvFiles->verticalScrollBar(), lvFiles->horizontalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      if (!edt->isHidden()) PlaceRenameEditor();
    });

  lblQueueStatus = new QLabel(bsSkinPanel4);
  lblQueueStatus->setObjectName("lblQueueStatus");
  lblQueueStatus->setGeometry(9, 174, 534, 18);

  const int top = 196;
  bsSkinButton7 = Button(bsSkinPanel4, "bsSkinButton7", "删除", QRect(35, top, 76, 31));
  bsSkinButton8 = Button(bsSkinPanel4, "bsSkinButton8", "清空", QRect(121, top, 76, 31));
  bsSkinButton4 = Button(bsSkinPanel4, "bsSkinButton4", "下移", QRect(212, top, 76, 31), "下移");
  bsSkinButton3 = Button(bsSkinPanel4, "bsSkinButton3", "上移", QRect(301, top, 76, 31), "上移");
  bsSkinButton21 =
      Button(bsSkinPanel4, "bsSkinButton21", "重命名", QRect(387, top, 76, 31), "重命名");
  for (QToolButton* b : {bsSkinButton7, bsSkinButton8, bsSkinButton4, bsSkinButton3, bsSkinButton21})
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

  // The placeholder lies over the queue panel, one pixel further at top and bottom. The
  // control-state table shows or hides it, and the filter takes drops on it.
  bsSkinPanel5 = new QLabel(this);
  bsSkinPanel5->setObjectName("bsSkinPanel5");
  bsSkinPanel5->setGeometry(274, 105, 552, 238);
  bsSkinPanel5->setAlignment(Qt::AlignCenter);
  bsSkinPanel5->setAcceptDrops(true);
}

void TForm1::BuildSettingsTabs() {
  bsSkinPageControl1 = new QTabWidget(this);
  bsSkinPageControl1->setObjectName("bsSkinPageControl1");
  bsSkinPageControl1->setGeometry(8, 351, 819, 160);

  auto* general = new QWidget;
  general->setObjectName("bsSkinTabSheet1");
  Label(general, "输出格式：", {39, 38 - 18});
  // Categories use 50 px rows with 48 px icons; the format list next to it uses 60 px rows with 32
  // px icons.
  bsSkinOfficeComboBox2 = new app::TFormatCombo(50, 48, general);
  bsSkinOfficeComboBox2->setObjectName("bsSkinOfficeComboBox2");
  bsSkinOfficeComboBox2->setGeometry(131, 23 - 20, 140, 51);
  // Every category at once, without scrolling.
  bsSkinOfficeComboBox2->setMaxVisibleItems(static_cast<int>(catalogue::Categories().size()));
  bsSkinOfficeComboBox1 = new app::TFormatCombo(60, 32, general);
  bsSkinOfficeComboBox1->setObjectName("bsSkinOfficeComboBox1");
  bsSkinOfficeComboBox1->setGeometry(277, 23 - 20, 456, 51);
  Label(general, "输出文件夹：", {39, 90 - 16});
  Video_OutPut_Folder_Edit = new QLineEdit(general);
  Video_OutPut_Folder_Edit->setObjectName("Video_OutPut_Folder_Edit");
  // Read-only: the event filter turns a press on it into the folder choice instead of typing.
  Video_OutPut_Folder_Edit->setReadOnly(true);
  Video_OutPut_Folder_Edit->setGeometry(128, 88 - 18, 477, 24);
  bsSkinButton5 = Button(general, "bsSkinButton5", "浏览", QRect(616, 82 - 18, 58, 30));
  bsSkinButton6 = Button(general, "bsSkinButton6", "打开", QRect(679, 82 - 18, 58, 30));
  bsSkinButton24 = Button(general, "bsSkinButton24", "应用到全部", QRect(739, 13, 72, 30),
                          "把当前的格式和选项应用到转换列表中的全部文件");
  bsSkinPageControl1->addTab(general, "常规设置");

  auto* advanced = new QWidget;
  advanced->setObjectName("bsSkinTabSheet2");
  // Places a label and list in one of two columns, x 40 or 430, with rows 36 px apart. Column 1,
  // row 2 gives top 86: the label at (430, 90) and the list at (530, 86), 240×26.
  auto choice = [&](const char* name, const QString& label, int column, int row) {
    const int left = column == 0 ? 40 : 430;
    const int top = 14 + row * 36;
    Label(advanced, label, {left, top + 4});
    auto* c = new app::TChoiceCombo(advanced);
    c->setObjectName(name);
    c->setGeometry(left + 100, top, 240, 26);
    return c;
  };
  bsSkinComboBox1 = choice("bsSkinComboBox1", "视频分辨率：", 0, 0);
  bsSkinComboBox2 = choice("bsSkinComboBox2", "视频比特率：", 0, 1);
  bsSkinComboBox9 = choice("bsSkinComboBox9", "视频帧率：", 0, 2);
  bsSkinComboBox3 = choice("bsSkinComboBox3", "音频比特率：", 1, 0);
  bsSkinComboBox10 = choice("bsSkinComboBox10", "音频采样率：", 1, 1);
  bsSkinComboBox4 = choice("bsSkinComboBox4", "视频缩放：", 1, 2);
  bsSkinPageControl1->addTab(advanced, "音视频高级设置");
  bsSkinPageControl1->setCurrentIndex(0);
}

void TForm1::BuildControlStates() {
  // Each entry lists the widgets, the menu twins, and whether SetButtonImage greys the widgets.
  // Entries are keyed by Control, the rows of the table Apply reads.
  states_[Control::AddControls] = {{bsSkinMenuSpeedButton1}, {N3, N4, N6, N21, N22, N24}, false};
  states_[Control::Start] = {{bsSkinButton2}, {N7}, true};
  states_[Control::Stop] = {{bsSkinButton9}, {N16}, true};
  states_[Control::Pause] = {{bsSkinButton10}, {N17}, true};
  states_[Control::Resume] = {{bsSkinButton11}, {N18}, true};
  states_[Control::Delete] = {{bsSkinButton7}, {N13}, true};
  states_[Control::Rename] = {{bsSkinButton21}, {N26}, true};
  states_[Control::Clear] = {{bsSkinButton8}, {N14}, true};
  states_[Control::Settings] = {{bsSkinComboBox1, bsSkinComboBox2, bsSkinComboBox3, bsSkinComboBox4,
                                 bsSkinComboBox9, bsSkinComboBox10, bsSkinOfficeComboBox2,
                                 bsSkinOfficeComboBox1, bsSkinButton5, bsSkinButton24},
                                {N28},
                                false};
  states_[Control::Placeholder] = {{bsSkinPanel5}, {}, false};
  // Apply calls this only for entries whose hasImages is true.
  states_.setImage = [this](QWidget* w, bool greyed) { SetButtonImage(w, greyed); };
}

void TForm1::ApplyState(Operation op) {
  // hasEntries is read from the queue at call time, so the OnIfEntries and ShownIfEmpty cells
  // follow its current contents. UpdateChoiceListsEnabled runs after the table, so its choice on
  // the lists comes last.
  states_.Apply(op, !queue_.Empty());
  UpdateChoiceListsEnabled();
}

// Each command's key; a disabled command's key does nothing, so the keys
// follow the control-state table with their menu items. Text boxes keep the
// keys they use themselves (Delete, Ctrl+A in the rename editor).
void TForm1::BuildShortcuts() {
  // Each action is also added to the window, so its keys work while its menu is closed;
  // WindowShortcut limits them to this window.
  const auto key = [this](QAction* a, QList<QKeySequence> keys) {
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  };
  key(N13, {QKeySequence(Qt::Key_Delete)});
  key(N26, {QKeySequence(Qt::Key_F2)});
  key(N3, {QKeySequence(Qt::CTRL | Qt::Key_O)});
  key(N4, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});
  key(N6, {QKeySequence(Qt::CTRL | Qt::Key_D)});
  // Both Return and the keypad's Enter start with Ctrl.
  key(N7, {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  key(N28, {QKeySequence(Qt::CTRL | Qt::Key_A)});
}

void TForm1::SetButtonImage(QWidget* button, bool greyed) {
  // The greyed state is kept as a dynamic property for the button's drawing to read; update()
  // schedules the repaint.
  button->setProperty("greyed", greyed);
  button->update();
}

void TForm1::StartUp() {
  Button15Click();
  Button17Click();
  Button21Click();
  Button3Click();
  Button2Click();
  // The preview's render targets: the surface, then the window's direct
  // child controls in their tab order (the order they were made in).
  RenderTargets.clear();
  RenderTargets << "Panel6";
  // children() lists widgets in the order they were made. Separate windows, such as the live
  // preview and the popup menu, are left out by isWindow.
  for (QObject* o : children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) RenderTargets << w->objectName();
  bsSkinSlider1_down_UP = "UP";
  // The initial column is applied before RestoreSession runs.
  ApplyState(Operation::Initial);
  RestoreSession();
}

void TForm1::Button15Click() { queue_.MarkAllPairsFree(); }

void TForm1::AddLog(const QString& text) { mmoLog->appendPlainText(text); }

void TForm1::FFLoggerLog(uint32_t threadId, TLogLevel level, const std::string& msg) {
  // FormatLine builds the line from thread id, level and message; lines are appended in the order
  // the dispatcher delivers them.
  AddLog(QString::fromStdString(TFFLogger::FormatLine(threadId, level, msg)));
}

void TForm1::ShowWriteError(const settings::IniWriteError& e) {
  // The error's message is shown in an information box titled with the program's title.
  dialogs_.Information(this, kAppTitle, QString::fromStdString(e.what()));
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The player follows every move of the window. The check covers moves that arrive while FFPlayer
  // is still unset during construction.
  if (FFPlayer) FFPlayer->UpdateScreenPosition();
}

// Detach first, so that no report and no after-work action follows: the
// player's events, the engine's reports, then the engine stops, then the log.
void TForm1::DetachAndStop() {
  FFPlayer->OnPosition = nullptr;
  FFPlayer->OnState = nullptr;
  FFPlayer->OnVideoFrame = nullptr;
  FFVCL->OnPreviewFrame = nullptr;
  FFVCL->OnProgress = nullptr;
  FFVCL->OnTerminate = nullptr;
  if (FFVCL->Working()) actions_.ShowProgress(std::nullopt);  // no batch end will take it away
  // Stop(true) runs with OnTerminate and OnProgress already cleared, so the stop itself reports
  // nothing.
  FFVCL->Stop(true);
  // The logger is detached last, after the engine has stopped.
  FFLogger->OnLog = nullptr;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A running or paused batch is the user's work of minutes: stopping it is
  // asked for, except on a quit signal, which must end the program.
  if (batchRunning_ && !closingForSignal_ &&
      !dialogs_.Question(this, "提示", "正在转换文件，确定要停止转换并退出吗？")) {
    event->ignore();
    return;
  }
  // Once the close goes ahead, the engine is detached and stopped before the session is written.
  DetachAndStop();
  WriteSession();
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edt && event->type() == QEvent::FocusOut) {
    // A menu of the editor or another window taking the focus for a while
    // is no end of the rename.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Any other loss of focus ends the rename through edtExit.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) edtExit();
  } else if (watched == edt && event->type() == QEvent::KeyPress) {
    // Keys the editor has no use for would move the list's selection under it.
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        // Returning true swallows the key, so neither the editor nor the list sees it.
        return true;
      default:
        break;
    }
  } else if (watched == bsSkinSlider1 && (event->type() == QEvent::MouseButtonPress ||
                                           event->type() == QEvent::MouseButtonDblClick)) {
    // The second press of a double-click comes as a double-click of its own.
    bsSkinSlider1MouseDown();
  } else if (watched == bsSkinSlider1 && event->type() == QEvent::MouseButtonRelease) {
    // The slider takes the release first, so that its value is where the
    // mouse let go.
    QMetaObject::invokeMethod(this, [this] { bsSkinSlider1MouseUp(); }, Qt::QueuedConnection);
  } else if (watched == bsSkinButton23 && event->type() == QEvent::MouseButtonPress) {
    auto* e = static_cast<QMouseEvent*>(event);
    // Left and right presses both run the settings button's click and then its press handler at
    // the global mouse point. Returning true keeps the button itself from handling the press.
    if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
      bsSkinButton23Click();
      bsSkinButton23MouseDown(e->globalPosition().toPoint());
      return true;
    }
  } else if (watched == lvFiles->viewport() && event->type() == QEvent::MouseButtonRelease) {
    // A click on the empty part of the list leaves no entry selected, as
    // the desktop's list views do.
    const auto* e = static_cast<QMouseEvent*>(event);
    if (!lvFiles->indexAt(e->position().toPoint()).isValid()) {
      lvFiles->clearSelection();
      lvFilesClick();
    }
  } else if (watched == Video_OutPut_Folder_Edit && event->type() == QEvent::MouseButtonPress) {
    // A press on the read-only folder field is swallowed and acts as its click.
    Video_OutPut_Folder_EditClick();
    return true;
  } else if ((watched == bsSkinPanel5 || watched == lvFiles->viewport()) &&
             (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
    auto* e = static_cast<QDropEvent*>(event);
    // A drag is accepted only when it carries URLs and the add button is enabled, so drops follow
    // the table's add state. Otherwise the event goes on unaccepted.
    if (e->mimeData()->hasUrls() && bsSkinMenuSpeedButton1->isEnabled()) {
      e->acceptProposedAction();
      return true;
    }
  } else if ((watched == bsSkinPanel5 || watched == lvFiles->viewport()) &&
             event->type() == QEvent::Drop) {
    auto* e = static_cast<QDropEvent*>(event);
    QStringList paths;
    for (const QUrl& url : e->mimeData()->urls())
      if (url.isLocalFile()) paths << url.toLocalFile();
    // Non-local URLs are left out of paths; the drop is accepted even when none remain.
    e->acceptProposedAction();
    // Added after the drop has finished, so that the file manager is not
    // kept waiting while the files are probed.
    QMetaObject::invokeMethod(this, [this, paths] { AddDroppedPaths(paths); }, Qt::QueuedConnection);
    return true;
  }
  // Events not swallowed above reach their widgets as usual.
  return QWidget::eventFilter(watched, event);
}
