#include "app/user_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace app {
namespace {

// Qt reads a filter's patterns from its last bracket group; hiding the
// details shows the entry's own text, which may hold brackets of its own.
QStringList QtFilters(const QList<FileFilter>& filters) {
  QStringList out;
  for (const FileFilter& f : filters) {
    QStringList globs;
    for (const QString& p : f.patterns) globs << CaseFreePattern(p);
    out << f.text + " (" + globs.join(' ') + ")";
  }
  return out;
}

QFileDialog* FileDialog(QWidget* parent, const QString& title, const QList<FileFilter>& filters,
                        QFileDialog::FileMode mode) {
  auto* d = new QFileDialog(parent, title);
  d->setAttribute(Qt::WA_DeleteOnClose, false);
  d->setFileMode(mode);
  d->setOption(QFileDialog::HideNameFilterDetails);
  d->setNameFilters(QtFilters(filters));
  return d;
}

}  // namespace

QString CaseFreePattern(const QString& pattern) {
  QString out;
  for (const QChar c : pattern) {
    if (c.isLetter() && c.toLower() != c.toUpper())
      out += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
    else
      out += c;
  }
  return out;
}

QString TQtUserDialogs::OpenFile(QWidget* parent, const QString& title,
                                 const QList<FileFilter>& filters) {
  std::unique_ptr<QFileDialog> d(FileDialog(parent, title, filters, QFileDialog::ExistingFile));
  return d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty() ? d->selectedFiles().first()
                                                                         : QString();
}

QStringList TQtUserDialogs::OpenFiles(QWidget* parent, const QString& title,
                                      const QList<FileFilter>& filters) {
  std::unique_ptr<QFileDialog> d(FileDialog(parent, title, filters, QFileDialog::ExistingFiles));
  return d->exec() == QDialog::Accepted ? d->selectedFiles() : QStringList();
}

QString TQtUserDialogs::ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, title, start);
}

void TQtUserDialogs::Information(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void TQtUserDialogs::Warning(QWidget* parent, const QString& caption, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

}  // namespace app
