// The main window: start, pause, resume, stop, progress, the end of a batch
// and the after-work actions.
#include "app/live_preview.h"
#include "app/main_window.h"
#include "app/options_dialog.h"
#include "run/failure_text.h"
#include "run/progress_texts.h"

using app::Operation;

void TForm1::button28Click() {
  rebuild_ = run::RebuildTasks(queue_, *FFVCL, Naming(), queue::ClashRule::Refuse);
}

void TForm1::btnStartClick() {
  if (form5_) FFVCL->SetThreadPriority(form5_->ChosenPriority(FFVCL->ThreadPriority()));
  button28Click();
  if (rebuild_.clash) {
    // Overwriting is chosen and two entries would write one file (or one
    // an input): the user decides which name to change.
    dialogs_.Information(this, "提示", QString::fromStdString(queue::ClashMessage(queue_, *rebuild_.clash)));
    return;
  }
  batch_.Begin(static_cast<int>(rebuild_.rowOfTask.size()), static_cast<int>(rebuild_.refused.size()));
  actions_.ShowProgress(0.0);
  ApplyState(Operation::Start);
  batchRunning_ = true;
  StartBatchStatus();
  FFVCL->Start(form5_ ? form5_->SimultaneousCount() : 1);
  // Entries the engine refused fail visibly, as a failed task does, and the
  // others go on.
  for (const run::Rebuild::Refused& r : rebuild_.refused)
    dialogs_.Warning(this, kAppTitle,
                     QString::fromStdString(run::FailureMessage(queue_.Cell(r.row, queue::colInputFile), r.error)));
}

void TForm1::btnPauseClick() {
  ApplyState(Operation::Pause);
  FFVCL->Pause();
  PauseBatchStatus(true);
}

void TForm1::btnResumeClick() {
  ApplyState(Operation::Resume);
  FFVCL->Resume();
  PauseBatchStatus(false);
}

void TForm1::btnStopClick() {
  ApplyState(Operation::Stop);  // the settings unlock with it
  FFVCL->Stop(true);
  StopPreview();
  // The end-of-batch report clears the engine's task list once it has come;
  // nothing waits for a fixed time here.
  ClearTasksWhenIdle();
}

void TForm1::ClearTasksWhenIdle() {
  if (FFVCL->Working()) return;  // the end-of-batch report will clear them
  try {
    FFVCL->ClearTasks();
  } catch (const EEngineError&) {
  }
}

void TForm1::FFVCLProgress(const TProgressInfo& info) {
  const int row = rebuild_.RowOf(info.TaskIndex);
  if (batch_.Progress(info)) {
    actions_.ShowProgress(batch_.Fraction());
    UpdateQueueStatus();
  }
  if (row < 0 || row >= queue_.Count()) return;
  const run::ProgressCells c = run::ProgressCellsOf(info);
  queue_.SetCell(row, queue::colProgress, c.percent);
  if (c.fps) queue_.SetCell(row, queue::colFps, *c.fps);
  queue_.SetCell(row, queue::colPosition, c.position);
  queue_.SetCell(row, queue::colOutputSize, c.size);
}

void TForm1::FFVCLTerminate(const TTerminateInfo& info) {
  const int row = rebuild_.RowOf(info.TaskIndex);
  const bool entry = row >= 0 && row < queue_.Count();
  if (entry && info.Finished) queue_.SetCell(row, queue::colProgress, queue::kFinishedProgress);
  if (entry && info.Exception) queue_.SetCell(row, queue::colProgress, run::kFailedProgress);
  if (info.TaskIndex >= 0) {
    batch_.TaskEnded(info);
    UpdateQueueStatus();
  }
  WriteSession();  // a finished mark is kept at once
  if (info.TaskIndex < 0) {
    batchRunning_ = false;
    EndBatchStatus();
    livePreview_->Finish();
    ApplyState(Operation::BatchEnd);  // the settings unlock with it
    ClearTasksWhenIdle();
    RunAfterWork();
    NoticeBatchEnd();
    emit BatchEnded();
  }
  if (info.Exception)
    dialogs_.Warning(this, kAppTitle,
                     QString::fromStdString(entry ? run::FailureMessage(queue_.Cell(row, queue::colInputFile),
                                                                         info.ExceptionMsg)
                                                  : run::FailureReason(info.ExceptionMsg)));
}

void TForm1::RunAfterWork() {
  if (!form5_) return;
  switch (form5_->AfterWorkChoice()) {
    case app::AfterWork::OpenFolder: Button20Click(); break;
    case app::AfterWork::PowerOff: Button25Click(); break;
    case app::AfterWork::PlaySound: Button29Click(); break;
    case app::AfterWork::Nothing: break;
  }
}

// The after-work action: silent, whatever the desktop answers.
void TForm1::Button20Click() { actions_.OpenFolder(Video_OutPut_Folder_Edit->text().toStdString(), {}); }

void TForm1::Button25Click() {
  SetPrivilege("SeShutdownPrivilege", true);
  if (!actions_.PowerOff()) SetPrivilege("SeShutdownPrivilege", false);
}

// On this desktop there is no privilege to switch: it tells whether the
// session may power the computer off.
bool TForm1::SetPrivilege(const std::string& name, bool enable) {
  if (name != "SeShutdownPrivilege") return false;
  return !enable || actions_.MayPowerOff();
}

void TForm1::Button29Click() { actions_.PlaySound(paths_.soundFile.string()); }
