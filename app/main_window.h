// The main window: the queue, the format controls, the preview pane and the
// run controls. Handlers carry the names users of the window's designer
// gave them and stay short: the behaviour lives in queue/, catalogue/, run/,
// preview/ and settings/.
#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "app/choice_combo.h"
#include "app/control_state.h"
#include "app/format_combo.h"
#include "app/identity.h"
#include "app/user_dialogs.h"
#include "app/video_surface.h"
#include "catalogue/working_fields.h"
#include "engine/dispatcher.h"
#include "engine/ffmpeg_vcl.h"
#include "engine/logger.h"
#include "engine/player.h"
#include "queue/add_file.h"
#include "queue/entry_names.h"
#include "queue/queue.h"
#include "run/batch_report.h"
#include "run/system_actions.h"
#include "run/task_rebuild.h"
#include "settings/ini_file.h"
#include "settings/paths.h"

class QGroupBox;
class QProgressDialog;
class TForm2;

namespace app {
class QueueListModel;
class TForm5;
class TLivePreview;
}  // namespace app

class TForm1 final : public QWidget, private queue::AddHost {
  Q_OBJECT
 public:
  TForm1(const settings::AppPaths& paths, app::TUserDialogs& dialogs,
         run::TSystemActions& actions, QWidget* parent = nullptr);
  ~TForm1() override;

  // The options dialog, created after this window; read at the moment a
  // setting is needed.
  void SetOptionsDialog(app::TForm5* dialog);
  // The about dialog, created after this window.
  void SetAboutDialog(TForm2* dialog) { form2_ = dialog; }
  TFFmpegVCL& Engine() override { return *FFVCL; }
  queue::Queue& Entries() override { return queue_; }
  QString LogText() const { return mmoLog->toPlainText(); }
  // Adds files as the several-files add does (files dropped on the queue).
  void AddDroppedPaths(const QStringList& paths);
  // Files and folders from the command line or from a later start: they join
  // the queue as dropped ones do, as soon as no batch, dialog, menu or other
  // such add holds the window.
  void OpenPaths(const QStringList& paths);
  // Shows the window in front of the others (and its open dialog, if any).
  void BringToFront();
  // A quit signal: every dialog closes, then the window closes as on "退出"
  // (engine stopped, temporary files removed), then every event loop ends.
  void CloseForSignal();

  // ---- Controls, named as in the window's design ----
  QMenuBar* MainMenu1;
  QAction *N3, *N4, *N6, *N8;                 // 文件: add one, add several, add folder, exit
  QAction *N111, *N2221, *N13, *N14, *N26;    // 编辑: up, down, delete, clear, rename
  QAction* N28;                               // 编辑: 应用到全部
  QAction *N7, *N16, *N17, *N18;              // 动作: start, stop, pause, resume
  QAction *N20, *N23;                         // 功能: options, skin
  QAction *N15, *N19, *N5;                    // 帮助: help, web site, about
  QMenu* bsSkinPopupMenu1;                    // the add menu of "添加"
  QAction *N21, *N22, *N24;                   // its three items

  QToolButton* bsSkinMenuSpeedButton1;  // 添加
  QToolButton* bsSkinButton2;           // 开始
  QToolButton* bsSkinButton9;           // 停止
  QToolButton* bsSkinButton10;          // 暂停
  QToolButton* bsSkinButton11;          // 继续
  QToolButton* bsSkinButton12;          // 选项
  QToolButton* bsSkinButton1;           // 皮肤, never shown

  QGroupBox* bsSkinPanel3;  // 视频预览
  app::TVideoSurface* Panel6;  // the preview surface
  QSlider* bsSkinSlider1;
  QToolButton *bsSkinButton13, *bsSkinButton14, *bsSkinButton15, *bsSkinButton16,
      *bsSkinButton20, *bsSkinButton22, *bsSkinButton23;
  QMenu* bsSkinPopupMenu2;  // the snapshot settings menu
  QAction *MenuItem1, *MenuItem2, *MenuItem3, *N27, *BMP1, *JPG1, *GIF1, *PNG1;

  QWidget* bsSkinPanel4;  // the queue panel
  QTreeView* lvFiles;
  QToolButton *bsSkinButton7, *bsSkinButton8, *bsSkinButton4, *bsSkinButton3, *bsSkinButton21;
  QLabel* lblQueueStatus;  // the line under the queue: totals, then the batch's progress
  QLabel* bsSkinPanel5;  // the placeholder picture
  QLineEdit* edt;        // in-place rename editor

  QTabWidget* bsSkinPageControl1;
  app::TFormatCombo* bsSkinOfficeComboBox2;  // categories
  app::TFormatCombo* bsSkinOfficeComboBox1;  // formats
  QLineEdit* Video_OutPut_Folder_Edit;
  QToolButton *bsSkinButton5, *bsSkinButton6;  // 浏览, 打开
  QToolButton* bsSkinButton24;                 // 应用到全部
  app::TChoiceCombo *bsSkinComboBox1, *bsSkinComboBox2, *bsSkinComboBox3, *bsSkinComboBox4,
      *bsSkinComboBox9, *bsSkinComboBox10;

  QPlainTextEdit* mmoLog;       // the engine log, outside the visible area
  QStringList RenderTargets;    // the preview's render-target list, first item selected

  // ---- Fields ----
  std::string FileOutPutPath;
  int All_Trant_Number = 0;
  std::string T_Movie_PLayer_FileName;
  QString bsSkinSlider1_down_UP;
  int64_t FDuration = 0;
  catalogue::WorkingFields W;  // the Video_* working fields

  // ---- Procedures ----
  void Button15Click();  // 初始化数值
  void Button17Click();  // 读ini文件
  void Button16Click();  // 写ini文件
  void Button21Click();  // OpenDialog1
  void Button3Click();   // 读入皮肤ini
  void Button2Click();   // 添加combox
  void Button18Click();  // 根据combox添加预设选项
  void Button6Click();   // 初始化数据
  void Button5Click();   // 根据combox添加数据
  void Button13Click();  // 确认预置选项数据
  void button28Click();  // 新添加

  // ---- Handlers ----
  void btnAddClick();
  void Button8Click();
  void Button12Click();
  void btnRemoveClick();
  void btnClearClick();
  void bsSkinButton3Click();
  void bsSkinButton4Click();
  // 应用到全部: the format and choices shown go to every entry, each as a
  // format change of a selected entry would give them.
  void N28Click();
  void lvFilesSelectItem();
  void lvFilesClick();
  void lvFilesDblClick();
  void N26Click();
  void bsSkinButton21Click();
  void edtExit();
  void btnStartClick();
  void btnPauseClick();
  void btnResumeClick();
  void btnStopClick();
  void FFVCLProgress(const TProgressInfo& info);
  void FFVCLTerminate(const TTerminateInfo& info);
  void bsSkinOfficeComboBox2Change();
  void bsSkinOfficeComboBox1Change();
  void bsSkinComboBox1Change();
  void bsSkinComboBox2Change();
  void bsSkinComboBox3Change();
  void bsSkinComboBox4Change();
  void bsSkinComboBox9Change();
  void bsSkinComboBox10Change();
  void bsSkinButton5Click();
  void bsSkinButton6Click();
  void Video_OutPut_Folder_EditClick();
  void Button20Click();  // 转换后打开文件夹
  void Button25Click();  // 关机
  void Button29Click();  //  播放提示音
  bool SetPrivilege(const std::string& name, bool enable);
  void FFLoggerLog(uint32_t threadId, TLogLevel level, const std::string& msg);
  void Button31Click();  // 打开播放视频
  void StopPreview();    // stops the preview player, waiting
  void FFPlayerFileOpen(int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                        int& screenHeight);
  void FFPlayerPosition(int64_t pts);
  void FFPlayerState(TPlayState state);
  void bsSkinButton13Click();
  void bsSkinButton14Click();
  void bsSkinButton15Click();
  void bsSkinButton16Click();
  void bsSkinButton20Click();
  void bsSkinSlider1MouseDown();
  void bsSkinSlider1MouseUp();
  void bsSkinButton22Click();
  void bsSkinButton23MouseDown(QPoint globalPos);
  void bsSkinButton23Click();
  void MenuItem1Click();
  void MenuItem2Click();
  void BMP1Click();
  void JPG1Click();
  void GIF1Click();
  void PNG1Click();
  TFFPlayer& Player() { return *FFPlayer; }
  void N20Click();  // the options dialog
  void Button4Click();  // 写入皮肤ini
  void N23Click();      // 软件皮肤
  void N15Click();      // 帮助系统
  void N19Click();      // 官方网站
  void N5Click();       // 关于软件

  // Sets a list's position by program: the category and format lists raise
  // their change every time.
  void SelectCategory(int position);
  void SelectFormat(int position);
  // The selected queue entry, or -1.
  int SelectedEntry();
  void SelectEntry(int position);
  // Appends a line (or lines) to the engine log.
  void AddLog(const QString& text);
  // Applies one column of the control-state table.
  void ApplyState(app::Operation op);
  // The session file beside option.ini.
  std::filesystem::path SessionFile() const;
  // Writes the session file now when the queue differs from what it holds.
  void WriteSession();
  // The folder the file dialogs and the folder chooser open at.
  QString LastAddFolder() const { return lastAddFolder_; }

 signals:
  void BatchEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolbar();
  void BuildPreviewPane();
  void BuildSnapshotMenu();
  void ConnectPreview();
  void ShowPictureType(int type);    // a settings::PictureType
  void ChoosePictureType(int type);  // stores it, then checks its item
  void BuildQueuePanel();
  void BuildSettingsTabs();
  void BuildControlStates();
  void BuildShortcuts();
  // Reads the session file at start: the queue comes back as it was left.
  void RestoreSession();
  void ScheduleSessionWrite();
  // The status line: the queue's total before a batch, its progress during one.
  void UpdateQueueStatus();
  void NoteAddFolder(const QString& folder);
  void StartBatchStatus();
  void PauseBatchStatus(bool paused);
  void EndBatchStatus();
  void Connect();
  void StartUp();
  void DetachAndStop();
  void SetButtonImage(QWidget* button, bool greyed);
  void ShowWriteError(const settings::IniWriteError& e);
  void ChoiceChanged(app::TChoiceCombo* list, catalogue::ChoiceKind kind);
  // Where outputs go and whether existing ones are overwritten, as chosen now.
  queue::OutputNaming Naming() const;
  void BeginRename(int row);
  void PlaceRenameEditor();
  void UpdateChoiceListsEnabled();
  catalogue::ChoiceState ShownChoices() const;
  app::TChoiceCombo* ChoiceList(catalogue::ChoiceKind kind) const;
  bool OverwriteChosen() const;
  // The folder dialog "选择输出目录", shared by the output and snapshot
  // folders: the folder confirmed, or after a cancel the one last confirmed.
  QString ChooseOutputFolder();
  std::string ExecutableLibFolder() const;
  // Adds the paths, last first, as the several-files and folder adds do;
  // false when it ended early (a vanished file, an engine refusal, a cancel).
  // notAdded (when given) collects "name：reason" for each file refused.
  bool AddPathsLastFirst(const QStringList& paths, bool stopWhenMissing, QStringList* notAdded);
  void ReportNotAdded(const QStringList& lines);
  void FinishAdd();
  // Exchanges the entry at from with its neighbour at to and selects it there.
  void MoveEntry(int from, int to);
  void RunAfterWork();
  void ClearTasksWhenIdle();
  // The end of a batch on the desktop: the launcher's progress goes, and a
  // notification tells the counts when the window is not the active one.
  void NoticeBatchEnd();
  void TakeOpenedPaths();
  // Opening asked for by a button or menu: a failure is told with the path
  // or address, so that the user can open it by hand.
  void OpenFolderAsked(const QString& folder);
  void OpenUrlAsked(const QString& url);

  // queue::AddHost
  catalogue::WorkingFields& Working() override { return W; }
  void Log(const std::string& text) override { AddLog(QString::fromStdString(text)); }
  queue::FormatChoice CurrentFormat() override;
  std::string OutputFolder() override { return Video_OutPut_Folder_Edit->text().toStdString(); }
  bool OverwriteOutput() override { return OverwriteChosen(); }
  void SetTrantNumber(int value) override { All_Trant_Number = value; }
  void SetPreviewFile(const std::string& path) override { T_Movie_PLayer_FileName = path; }
  void EntryAdded() override;
  std::string LibraryFolder() override { return ExecutableLibFolder(); }

  settings::AppPaths paths_;
  settings::IniFile ini_;
  app::TUserDialogs& dialogs_;
  run::TSystemActions& actions_;
  app::TForm5* form5_ = nullptr;
  TForm2* form2_ = nullptr;

  TQueueDispatcher dispatcher_;
  std::unique_ptr<TFFLogger> FFLogger;
  std::unique_ptr<TFFmpegVCL> FFVCL;
  std::unique_ptr<TFFPlayer> FFPlayer;
  app::TLivePreview* livePreview_ = nullptr;

  queue::Queue queue_;
  app::QueueListModel* model_ = nullptr;
  app::ControlStates states_;
  QList<app::FileFilter> fileFilters_;
  QString lastAddFolder_;     // where the user last added from: dialogs and chooser open there
  bool sessionRead_ = false;  // nothing is written before the session was read
  std::string sessionWritten_;  // the text the session file holds
  QTimer* sessionTimer_ = nullptr;
  QTimer* statusTimer_ = nullptr;  // refreshes the times while a batch runs
  bool closingForSignal_ = false;
  QString lastOutputFolder_;  // the folder chooser "选择输出目录"
  run::Rebuild rebuild_;      // task index -> queue row, for this run
  // True while the format controls are set to show an entry or a format's
  // defaults: their change handlers then write nothing into the entry.
  bool holdEntryWrites_ = false;
  bool batchRunning_ = false;        // from a start to its end-of-batch report
  int renameRow_ = -1;               // the row the open rename editor commits to
  bool renameMessageOpen_ = false;   // a refused name is being reported
  run::BatchReport batch_;    // counts and overall progress of this run
  QStringList openedPaths_;   // handed over, waiting to be added
  bool takingOpened_ = false;
  int shownPictureType_ = 0;  // the snapshot type the menu shows checked
};
