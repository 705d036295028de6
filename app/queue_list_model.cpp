/*
 * Adapts the queue to Qt's table model: the queue reports each insert, removal, reset and row
 * change through the observer hooks, which become the matching begin/end and dataChanged calls.
 * data() reads cells from the queue on each request. An empty output-size cell shows an estimate
 * recomputed every time.
 */
#include "app/queue_list_model.h"

#include <QApplication>
#include <QPalette>

#include "queue/output_name.h"
#include "queue/size_estimate.h"

namespace app {

QueueListModel::QueueListModel(queue::Queue& q, QObject* parent) : QAbstractTableModel(parent), q_(q) {
  q_.SetObserver(this);
}

// Unregistered so the queue never calls back into a destroyed model.
QueueListModel::~QueueListModel() { q_.SetObserver(nullptr); }

int QueueListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : q_.Count();
}

int QueueListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : queue::kColumnCount;
}

QVariant QueueListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= q_.Count()) return {};
  const int row = index.row(), column = index.column();
  const QString text = QString::fromStdString(q_.Cell(row, column));
  const bool estimated = column == queue::colOutputSize && text.isEmpty();
  if (estimated && (role == Qt::DisplayRole || role == Qt::ToolTipRole)) {
    const auto e = queue::EstimateOutputSize(q_.RowAt(row), q_.FactsAt(row));
    if (!e) return role == Qt::ToolTipRole ? QVariant("无法预估输出大小") : QVariant();
    const QString shown = QString::fromStdString(queue::EstimateText(*e));
    if (role == Qt::DisplayRole) return shown;
    // mid(1) drops the leading "≈" of the shown text: "≈12.34MB" becomes the tooltip
    // "预估的输出大小：12.34MB".
    return (e->rough ? "粗略预估的输出大小：" : "预估的输出大小：") + shown.mid(1);
  }
  if (estimated && role == Qt::ForegroundRole) return QApplication::palette().brush(QPalette::PlaceholderText);
  if (role == Qt::DisplayRole) return text;
  if (role == Qt::ToolTipRole) {
    // The output cell holds a name only; the tooltip joins it to the folder given by
    // SetOutputFolder.
    if (column == queue::colOutputFile && outputFolder_ && !text.isEmpty())
      return QString::fromStdString(queue::JoinPath(outputFolder_().toStdString(), text.toStdString()));
    return text;
  }
  return {};
}

QVariant QueueListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < queue::kColumnCount)
    return QString::fromUtf8(queue::ColumnAt(section).caption);
  return {};
}

Qt::ItemFlags QueueListModel::flags(const QModelIndex& index) const {
  // Selectable but never editable.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Each hook announces a single row at position p.
void QueueListModel::BeforeInsert(int p) { beginInsertRows({}, p, p); }
void QueueListModel::AfterInsert() { endInsertRows(); }
void QueueListModel::BeforeRemove(int p) { beginRemoveRows({}, p, p); }
void QueueListModel::AfterRemove() { endRemoveRows(); }
void QueueListModel::BeforeReset() { beginResetModel(); }
void QueueListModel::AfterReset() { endResetModel(); }
void QueueListModel::RowChanged(int p) {
  // All columns of the row, since any of its cells may have changed.
  emit dataChanged(index(p, 0), index(p, queue::kColumnCount - 1));
}

}  // namespace app
