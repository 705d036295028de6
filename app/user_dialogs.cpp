/*
 * Shows Qt's own file dialogs and message boxes for TQtUserDialogs. NewDialog builds a non-native
 * QFileDialog whose file list goes through ChineseFileList. FileDialog adds the file mode and a
 * type list built by QtFilters. Each caller holds the dialog in a unique_ptr for one exec(). Every
 * public method first checks silent_, set by Silence(), and returns its cancelled or default
 * answer without building anything.
 */
#include "app/user_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <memory>

namespace app {
namespace {

// Qt reads a filter's patterns from its last bracket group; hiding the
// details shows the entry's own text, which may hold brackets of its own.
QStringList QtFilters(const QList<FileFilter>& filters) {
  // Each entry becomes its text plus one bracket group of its patterns joined by spaces: {"AVI视频",
  // {"*.avi", "*.divx"}} gives "AVI视频 (*.[aA][vV][iI] *.[dD][iI][vV][xX])".
  QStringList out;
  for (const FileFilter& f : filters) {
    QStringList globs;
    for (const QString& p : f.patterns) globs << CaseFreePattern(p);
    out << f.text + " (" + globs.join(' ') + ")";
  }
  return out;
}

// Qt's file model writes sizes and dates in the system's locale and names
// folders in English: the dialog's list shows them in Chinese as the rest.
class ChineseFileList final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  // Only the display text of columns 1 to 3 is rewritten, and only for a QFileSystemModel source;
  // names in column 0, other roles and any other source pass through unchanged.
  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || index.column() == 0)
      return QSortFilterProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    // A default-constructed QLocale follows whatever QLocale::setDefault last set, else the system
    // locale.
    const QLocale chinese;
    switch (index.column()) {
      // Folders get an empty size; a 1536-byte file is written as 1.50 in binary units, since
      // formattedDataSize keeps two decimals by default.
      case 1: return info.isDir() ? QString() : chinese.formattedDataSize(info.size());
      case 2: return info.isDir() ? QStringLiteral("文件夹") : QSortFilterProxyModel::data(index, role);
      case 3: return chinese.toString(info.lastModified(), QLocale::ShortFormat);
    }
    return QSortFilterProxyModel::data(index, role);
  }
  // The file model sorts by its own rules (folders first, sizes as numbers).
  void sort(int column, Qt::SortOrder order) override { sourceModel()->sort(column, order); }
};

QFileDialog* NewDialog(QWidget* parent, const QString& title) {
  auto* d = new QFileDialog(parent, title);
  // Kept off so that closing does not delete the dialog while the caller's unique_ptr still owns
  // it.
  d->setAttribute(Qt::WA_DeleteOnClose, false);
  // The proxy model set next is used only by Qt's widget dialog, never by a native one.
  d->setOption(QFileDialog::DontUseNativeDialog);
  d->setProxyModel(new ChineseFileList(d));
  return d;
}

QFileDialog* FileDialog(QWidget* parent, const QString& title, const QList<FileFilter>& filters,
                        QFileDialog::FileMode mode) {
  QFileDialog* d = NewDialog(parent, title);
  d->setFileMode(mode);
  d->setOption(QFileDialog::HideNameFilterDetails);
  d->setNameFilters(QtFilters(filters));
  return d;
}

}  // namespace

QString CaseFreePattern(const QString& pattern) {
  QString out;
  for (const QChar c : pattern) {
    // Only letters with distinct cases get a bracket pair: "*.Mp4" becomes "*.[mM][pP]4", while
    // digits, wildcards and caseless letters such as CJK stay as they are.
    if (c.isLetter() && c.toLower() != c.toUpper())
      out += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
    else
      out += c;
  }
  return out;
}

QString TQtUserDialogs::OpenFile(QWidget* parent, const QString& title, const QList<FileFilter>& filters,
                                 const QString& start) {
  if (silent_) return {};
  // When the call returns, the unique_ptr deletes the dialog and, with it, the proxy model
  // parented to it.
  std::unique_ptr<QFileDialog> d(FileDialog(parent, title, filters, QFileDialog::ExistingFile));
  if (!start.isEmpty()) d->setDirectory(start);
  // An accepted dialog with no selected file still answers an empty string, just as a cancel does.
  return d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty() ? d->selectedFiles().first()
                                                                         : QString();
}

QStringList TQtUserDialogs::OpenFiles(QWidget* parent, const QString& title, const QList<FileFilter>& filters,
                                      const QString& start) {
  if (silent_) return {};
  std::unique_ptr<QFileDialog> d(FileDialog(parent, title, filters, QFileDialog::ExistingFiles));
  if (!start.isEmpty()) d->setDirectory(start);
  return d->exec() == QDialog::Accepted ? d->selectedFiles() : QStringList();
}

QString TQtUserDialogs::ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
  if (silent_) return {};
  std::unique_ptr<QFileDialog> d(NewDialog(parent, title));
  d->setFileMode(QFileDialog::Directory);
  d->setOption(QFileDialog::ShowDirsOnly);
  // With no start given, the dialog opens at QDir::rootPath(), which is "/" on Unix-like systems.
  d->setDirectory(start.isEmpty() ? QDir::rootPath() : start);
  return d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty() ? d->selectedFiles().first()
                                                                         : QString();
}

void TQtUserDialogs::Information(QWidget* parent, const QString& title, const QString& text) {
  if (silent_) return;
  QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

bool TQtUserDialogs::Question(QWidget* parent, const QString& title, const QString& text) {
  if (silent_) return true;
  // No is the default button; any answer other than Yes, including closing the box, gives false.
  return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

void TQtUserDialogs::Warning(QWidget* parent, const QString& caption, const QString& text) {
  if (silent_) return;
  // The box is built on the heap and shown non-modally so the call returns at once;
  // WA_DeleteOnClose frees it when the user closes it.
  auto* box = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

QString CannotOpenFolderText(const QString& folder) {
  return "无法打开文件夹，请手动打开：\n" + folder;
}

QString CannotOpenPageText(const QString& url) {
  return "无法打开网页，请在浏览器中手动打开：\n" + url;
}

}  // namespace app
