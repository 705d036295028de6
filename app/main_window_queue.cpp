// The main window: adding files, editing the queue, selection and renaming.
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressDialog>
#include <QScopedValueRollback>

#include "app/main_window.h"
#include "app/queue_list_model.h"
#include "catalogue/formats.h"
#include "queue/entry.h"
#include "queue/file_filters.h"
#include "queue/output_name.h"

using app::Operation;

namespace {
const char* const kHint = "提示";
const char* const kRenameTooLate = "该文件已经开始转换，不能再重命名！";
}

void TForm1::Button21Click() {
  fileFilters_.clear();
  for (const queue::FileFilterEntry& e : queue::FileFilters()) {
    app::FileFilter f{QString::fromUtf8(e.text), {}};
    for (const std::string& p : queue::SplitPatterns(e.patterns)) f.patterns << QString::fromStdString(p);
    fileFilters_ << f;
  }
}

int TForm1::SelectedEntry() {
  const QModelIndexList rows = lvFiles->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TForm1::SelectEntry(int position) {
  lvFiles->selectionModel()->setCurrentIndex(
      model_->index(position, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TForm1::EntryAdded() { ApplyState(Operation::FileAdded); }

std::string TForm1::ExecutableLibFolder() const {
  return (settings::ExecutableDir() / "LibAV").string();
}

void TForm1::FinishAdd() {
  if (queue_.Empty()) return;
  SelectEntry(queue_.Count() - 1);
  lvFiles->setFocus();
}

// A file the user chose and the engine refused is named with the reason: a
// silent refusal would leave the user guessing why nothing was added.
void TForm1::ReportNotAdded(const QStringList& lines) {
  if (lines.isEmpty()) return;
  QStringList shown = lines.mid(0, 10);
  if (lines.size() > 10) shown << QString("……（共 %1 个文件）").arg(lines.size());
  dialogs_.Information(this, kHint, "以下文件没有添加到转换列表：\n" + shown.join('\n'));
}

// Where the add dialogs open: the folder last added from, while it exists.
static QString AddStart(const QString& folder) { return QFileInfo(folder).isDir() ? folder : QString(); }

static QString NotAdded(const QString& path, const std::string& reason) {
  return QFileInfo(path).fileName() + "：" + QString::fromStdString(reason);
}

void TForm1::btnAddClick() {
  Button6Click();
  if (!queue::LoadEngine(*this)) return;
  const QString file = dialogs_.OpenFile(this, "打开文件", fileFilters_, AddStart(lastAddFolder_));
  if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  NoteAddFolder(QFileInfo(file).absolutePath());
  std::string reason;
  const queue::AddResult r = queue::AddFile(*this, file.toStdString(), &reason);
  if (r == queue::AddResult::QueueFull) {
    dialogs_.Information(this, kHint, "转换列表最多只能容纳501个文件，请先转换或删除一些文件。");
    return;
  }
  if (r == queue::AddResult::Added)
    FinishAdd();
  else
    ReportNotAdded({NotAdded(file, reason)});
}

bool TForm1::AddPathsLastFirst(const QStringList& paths, bool stopWhenMissing,
                               QStringList* notAdded) {
  // A long add shows how far it got and may be cancelled after the current
  // file; the window keeps painting meanwhile.
  QProgressDialog progress("正在添加文件……", "取消", 0, paths.size(), this);
  progress.setWindowTitle(kAppTitle);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(1000);
  progress.setAutoClose(false);
  progress.setValue(0);
  for (int i = paths.size() - 1, done = 0; i >= 0; --i, ++done) {
    if (progress.wasCanceled()) return false;
    const QString& path = paths[i];
    if (!QFileInfo(path).isFile()) {
      if (stopWhenMissing) return false;
      continue;
    }
    std::string reason;
    const queue::AddResult r = queue::AddFile(*this, path.toStdString(), &reason);
    if (r == queue::AddResult::QueueFull) {
      progress.reset();
      dialogs_.Information(this, kHint, "转换列表最多只能容纳501个文件，其余文件没有添加。");
      return false;
    }
    if (r != queue::AddResult::Added && notAdded) notAdded->append(NotAdded(path, reason));
    if (r == queue::AddResult::Ended) return false;
    progress.setLabelText(QString("正在添加文件…… %1 / %2").arg(done + 1).arg(paths.size()));
    progress.setValue(done + 1);
  }
  return true;
}

void TForm1::Button8Click() {
  Button6Click();
  if (!queue::LoadEngine(*this)) return;
  const QStringList files = dialogs_.OpenFiles(this, "打开文件", fileFilters_, AddStart(lastAddFolder_));
  if (files.isEmpty() || !QFileInfo(files.first()).isFile()) return;
  NoteAddFolder(QFileInfo(files.first()).absolutePath());
  QStringList notAdded;
  if (AddPathsLastFirst(files, true, &notAdded)) FinishAdd();
  ReportNotAdded(notAdded);
}

void TForm1::Button12Click() {
  const int before = queue_.Count();
  Button6Click();
  if (!queue::LoadEngine(*this)) return;
  const QString folder = dialogs_.ChooseFolder(this, "选择目录", AddStart(lastAddFolder_));
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  NoteAddFolder(folder);
  QStringList files;
  for (const std::string& f : queue::GetFilenames(folder.toStdString()))
    files << QString::fromStdString(f);
  // A folder holds all sorts of files: those that are no media go unremarked.
  if (!AddPathsLastFirst(files, true, nullptr)) return;
  FinishAdd();
  if (queue_.Count() <= before)
    dialogs_.Information(this, kHint, "在该目录没有发现可以用的视频或音频文件！");
}

void TForm1::AddDroppedPaths(const QStringList& paths) {
  if (!bsSkinMenuSpeedButton1->isEnabled()) return;  // not while a batch runs
  Button6Click();
  if (!queue::LoadEngine(*this)) return;
  // A dropped folder brings its plain files, as the folder add lists them;
  // only files dropped one by one are named when they cannot be added.
  QStringList files;
  bool folders = false;
  for (const QString& p : paths) {
    if (QFileInfo(p).isDir()) {
      folders = true;
      for (const std::string& f : queue::GetFilenames(p.toStdString()))
        files << QString::fromStdString(f);
    } else {
      files << p;
    }
  }
  QStringList notAdded;
  if (!files.isEmpty() && AddPathsLastFirst(files, false, folders ? nullptr : &notAdded)) FinishAdd();
  ReportNotAdded(notAdded);
}

void TForm1::btnRemoveClick() {
  const int p = SelectedEntry();
  if (p < 0) {
    dialogs_.Information(this, kHint, "请先选择您需要删除的项目！");
    return;
  }
  const int task = std::atoi(queue_.Cell(p, queue::colTaskNumber).c_str());
  try {
    FFVCL->RemoveTask(task - 1);  // a task list emptied by a batch end holds no such task
  } catch (const EEngineError&) {
  }
  queue_.Remove(p);
  ApplyState(Operation::Remove);
  lvFiles->setFocus();
  if (!queue_.Empty()) {
    SelectEntry(0);
    lvFiles->setFocus();
  } else {
    StopPreview();
    bsSkinSlider1->setValue(0);
  }
}

void TForm1::btnClearClick() {
  if (!queue_.Empty() && !dialogs_.Question(this, kHint, "确定要清空转换列表吗？")) return;
  try {
    FFVCL->ClearTasks();
  } catch (const EEngineError&) {
  }
  queue_.Clear();
  ApplyState(Operation::Clear);
  Button15Click();
  StopPreview();
  bsSkinSlider1->setValue(0);
}

void TForm1::MoveEntry(int from, int to) {
  queue_.Swap(from, to);
  rebuild_.RowsSwapped(from, to);
  SelectEntry(to);
  lvFiles->setFocus();
}

void TForm1::bsSkinButton3Click() {
  const int p = SelectedEntry();
  if (p > 0) MoveEntry(p, p - 1);
}

void TForm1::bsSkinButton4Click() {
  const int p = SelectedEntry();
  if (p >= 0 && p + 1 < queue_.Count()) MoveEntry(p, p + 1);
}

void TForm1::lvFilesSelectItem() {
  const int row = SelectedEntry();
  if (row < 0) return;
  // Decoded first: a malformed entry changes no control.
  const auto format = queue::DecodeEntry(queue_.RowAt(row));
  if (!format) return;
  {
    // The controls show the entry; the entry, the master copy, stays as it is.
    const QScopedValueRollback hold(holdEntryWrites_, true);
    SelectCategory(format->category);
    SelectFormat(format->format);
    for (int k = 0; k < catalogue::kChoiceKinds; ++k)
      ChoiceList(catalogue::ChoiceKind(k))->SelectPosition(format->choices.position[k]);
  }
  bsSkinSlider1->setValue(0);
  T_Movie_PLayer_FileName = queue_.Cell(row, queue::colInputFile);
  Button31Click();
}

void TForm1::lvFilesClick() {
  if (SelectedEntry() < 0) StopPreview();
}

// Renaming in place: the editor lies over the output-file cell of the row
// the rename began on, follows it when the list scrolls, and commits to that
// row when it loses the focus.
void TForm1::BeginRename(int row) {
  // During a batch only an entry whose conversion has not begun may be
  // renamed: its progress stays empty until then.
  if (batchRunning_ && !queue_.Cell(row, queue::colProgress).empty()) {
    dialogs_.Information(this, kHint, kRenameTooLate);
    return;
  }
  renameRow_ = row;
  PlaceRenameEditor();
  edt->setText(QString::fromStdString(queue::WithoutExtension(queue_.Cell(row, queue::colOutputFile))));
  edt->show();
  edt->raise();
  edt->setFocus();
  edt->selectAll();
}

void TForm1::PlaceRenameEditor() {
  if (renameRow_ < 0 || renameRow_ >= queue_.Count()) return;
  const QRect cell = lvFiles->visualRect(model_->index(renameRow_, queue::colOutputFile));
  edt->setGeometry(cell.left() + 2, cell.top(), lvFiles->header()->sectionSize(queue::colOutputFile), cell.height());
}

void TForm1::lvFilesDblClick() {
  const int row = SelectedEntry();
  if (row >= 0) BeginRename(row);
}

void TForm1::N26Click() {
  const int row = SelectedEntry();
  if (row < 0) {
    dialogs_.Information(this, kHint, "请先选中您需要重命名的项目！");
    return;
  }
  BeginRename(row);
}

void TForm1::bsSkinButton21Click() { N26Click(); }

void TForm1::edtExit() {
  if (edt->isHidden() || renameMessageOpen_) return;
  const int row = renameRow_;
  if (row < 0 || row >= queue_.Count()) {
    edt->hide();
    return;
  }
  const queue::RenameCheck check = queue::CheckRename(queue_, row, edt->text().toStdString(), Naming());
  if (check.outcome == queue::RenameCheck::Nothing) return;  // nothing typed: the editor stays open
  if (check.outcome == queue::RenameCheck::Refused) {
    // One message; the editor stays open with the text to mend.
    const QScopedValueRollback shown(renameMessageOpen_, true);
    dialogs_.Information(this, kHint, QString::fromStdString(check.message));
    // Back to the editor, in a window that has the keyboard again: only an
    // active window tells the editor when it loses the focus.
    activateWindow();
    edt->setFocus();
    return;
  }
  edt->hide();
  renameRow_ = -1;
  if (check.name == queue_.Cell(row, queue::colOutputFile)) return;
  // A running batch has the name already: only a task that has not begun
  // takes a new one, so that the name shown is the name written.
  if (batchRunning_ &&
      !FFVCL->RenameOutput(rebuild_.TaskOf(row), queue::JoinPath(FileOutPutPath, check.name))) {
    dialogs_.Information(this, kHint, kRenameTooLate);
    return;
  }
  queue::SetOutputName(queue_, row, check.name, FileOutPutPath);
}
