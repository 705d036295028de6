// The main window: output folder, options, wiring of menus and buttons.
#include <QFileInfo>

#include "app/main_window.h"
#include "app/options_dialog.h"
#include "app/queue_list_model.h"
#include "settings/stored_settings.h"

// Reads the stored output folder into FileOutPutPath, the string the rest of the window takes as
// the output folder, and shows it in the folder box.
void TForm1::Button17Click() {
  try {
    FileOutPutPath = settings::ReadOutputFolder(ini_, paths_.defaultOutputFolder);
  } catch (const settings::IniWriteError& e) {
    // Reading can raise a write error, so the error is shown and the run goes on rather than
    // leaving the folder unset.
    ShowWriteError(e);
    // Without a folder every output would land in the file system's root:
    // the default folder serves this run even though it could not be stored.
    FileOutPutPath = paths_.defaultOutputFolder;
  }
  Video_OutPut_Folder_Edit->setText(QString::fromStdString(FileOutPutPath));
}

// Stores FileOutPutPath; a refused write is shown to the user and otherwise swallowed, so callers
// go on whether or not it was stored.
void TForm1::Button16Click() {
  try {
    settings::WriteOutputFolder(ini_, FileOutPutPath);
  } catch (const settings::IniWriteError& e) {
    ShowWriteError(e);
  }
}

// Asks for a folder, starting in the last one chosen here if it still exists as a directory, else
// with no start folder. On cancel the result is lastOutputFolder_, which is empty until a first
// pick.
QString TForm1::ChooseOutputFolder() {
  const QString start = QFileInfo(lastOutputFolder_).isDir() ? lastOutputFolder_ : QString();
  const QString chosen = dialogs_.ChooseFolder(this, "选择输出目录", start);
  if (!chosen.isEmpty()) lastOutputFolder_ = chosen;
  // A cancel takes the folder last confirmed in this dialog.
  return chosen.isEmpty() ? lastOutputFolder_ : chosen;
}

void TForm1::bsSkinButton5Click() {
  const QString folder = ChooseOutputFolder();
  // A cancel before any pick gives an empty string, and the remembered folder may have been
  // removed since; either way the current folder stays.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  FileOutPutPath = folder.toStdString();
  Video_OutPut_Folder_Edit->setText(folder);
  // Stored at once, so the choice survives the next start.
  Button16Click();
  lvFiles->setFocus();
}

// The open-folder action, asked for by the user: a failure is told.
void TForm1::bsSkinButton6Click() {
  OpenFolderAsked(Video_OutPut_Folder_Edit->text());
  lvFiles->setFocus();
}

void TForm1::Video_OutPut_Folder_EditClick() { lvFiles->setFocus(); }

bool TForm1::OverwriteChosen() const {
  // Once form5_ is set, its ticked radio button decides, stored or not; in the ini the value "0"
  // means overwrite and the default "1" means rename, as in TForm5::ReadIni.
  if (form5_) return form5_->OverwriteChosen();
  // Before the options dialog exists, the stored choice decides.
  return ini_.ReadString("Options", "Overwrite_File", "1") == "0";
}

void TForm1::N20Click() {
  // Runs the options dialog modally; nothing happens until form5_ is set.
  if (form5_) form5_->exec();
}

// Wires each menu item and its toolbar button to one shared handler, so both paths behave the
// same; a second call would connect every handler twice and run each twice per click.
void TForm1::Connect() {
  auto click = [this](QToolButton* b, void (TForm1::*handler)()) {
    connect(b, &QToolButton::clicked, this, handler);
  };
  auto trigger = [this](QAction* a, void (TForm1::*handler)()) {
    connect(a, &QAction::triggered, this, handler);
  };
  for (QAction* a : {N3, N21}) trigger(a, &TForm1::btnAddClick);
  for (QAction* a : {N4, N22}) trigger(a, &TForm1::Button8Click);
  for (QAction* a : {N6, N24}) trigger(a, &TForm1::Button12Click);
  // The exit item closes the window itself rather than going through a handler.
  connect(N8, &QAction::triggered, this, &QWidget::close);
  trigger(N111, &TForm1::bsSkinButton3Click);
  click(bsSkinButton3, &TForm1::bsSkinButton3Click);
  trigger(N2221, &TForm1::bsSkinButton4Click);
  click(bsSkinButton4, &TForm1::bsSkinButton4Click);
  trigger(N13, &TForm1::btnRemoveClick);
  click(bsSkinButton7, &TForm1::btnRemoveClick);
  trigger(N14, &TForm1::btnClearClick);
  click(bsSkinButton8, &TForm1::btnClearClick);
  trigger(N26, &TForm1::N26Click);
  click(bsSkinButton21, &TForm1::bsSkinButton21Click);
  trigger(N7, &TForm1::btnStartClick);
  click(bsSkinButton2, &TForm1::btnStartClick);
  trigger(N16, &TForm1::btnStopClick);
  click(bsSkinButton9, &TForm1::btnStopClick);
  trigger(N17, &TForm1::btnPauseClick);
  click(bsSkinButton10, &TForm1::btnPauseClick);
  trigger(N18, &TForm1::btnResumeClick);
  click(bsSkinButton11, &TForm1::btnResumeClick);
  trigger(N20, &TForm1::N20Click);
  click(bsSkinButton12, &TForm1::N20Click);
  trigger(N23, &TForm1::N23Click);
  trigger(N15, &TForm1::N15Click);
  trigger(N19, &TForm1::N19Click);
  trigger(N5, &TForm1::N5Click);
  click(bsSkinButton1, &TForm1::N23Click);
  click(bsSkinButton5, &TForm1::bsSkinButton5Click);
  click(bsSkinButton6, &TForm1::bsSkinButton6Click);
  trigger(N28, &TForm1::N28Click);
  click(bsSkinButton24, &TForm1::N28Click);

  // Queued, so TakeOpenedPaths runs from the event loop after the code that emitted BatchEnded has
  // returned.
  connect(this, &TForm1::BatchEnded, this, &TForm1::TakeOpenedPaths, Qt::QueuedConnection);
  // Every change of the queue goes to the session file, and to the totals.
  const auto queueChanged = [this] {
    ScheduleSessionWrite();
    // While a batch runs, the status line shows progress built from the batch clock, so queue
    // totals are not rebuilt on every cell change.
    if (!batchRunning_) UpdateQueueStatus();
  };
  connect(model_, &QAbstractItemModel::rowsInserted, this, queueChanged);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, queueChanged);
  connect(model_, &QAbstractItemModel::dataChanged, this, queueChanged);
  connect(model_, &QAbstractItemModel::modelReset, this, queueChanged);

  connect(lvFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { lvFilesSelectItem(); });
  connect(lvFiles, &QAbstractItemView::clicked, this, [this] { lvFilesClick(); });
  connect(lvFiles, &QAbstractItemView::doubleClicked, this, [this] { lvFilesDblClick(); });

  // activated fires only for a pick by the user, not when code sets the index, so filling these
  // boxes does not run their change handlers.
  connect(bsSkinOfficeComboBox2, &QComboBox::activated, this, [this] { bsSkinOfficeComboBox2Change(); });
  connect(bsSkinOfficeComboBox1, &QComboBox::activated, this, [this] { bsSkinOfficeComboBox1Change(); });
  connect(bsSkinComboBox1, &app::TChoiceCombo::ShownTextChanged, this, &TForm1::bsSkinComboBox1Change);
  connect(bsSkinComboBox2, &app::TChoiceCombo::ShownTextChanged, this, &TForm1::bsSkinComboBox2Change);
  connect(bsSkinComboBox3, &app::TChoiceCombo::ShownTextChanged, this, &TForm1::bsSkinComboBox3Change);
  connect(bsSkinComboBox4, &app::TChoiceCombo::ShownTextChanged, this, &TForm1::bsSkinComboBox4Change);
  connect(bsSkinComboBox9, &app::TChoiceCombo::ShownTextChanged, this, &TForm1::bsSkinComboBox9Change);
  connect(bsSkinComboBox10, &app::TChoiceCombo::ShownTextChanged, this, &TForm1::bsSkinComboBox10Change);
}
