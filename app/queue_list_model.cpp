#include "app/queue_list_model.h"

namespace app {

QueueListModel::QueueListModel(queue::Queue& q, QObject* parent) : QAbstractTableModel(parent), q_(q) {
  q_.SetObserver(this);
}

QueueListModel::~QueueListModel() { q_.SetObserver(nullptr); }

int QueueListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : q_.Count();
}

int QueueListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : queue::kColumnCount;
}

QVariant QueueListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= q_.Count()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return QString::fromStdString(q_.Cell(index.row(), index.column()));
  return {};
}

QVariant QueueListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < queue::kColumnCount)
    return QString::fromUtf8(queue::ColumnAt(section).caption);
  return {};
}

Qt::ItemFlags QueueListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void QueueListModel::BeforeInsert(int p) { beginInsertRows({}, p, p); }
void QueueListModel::AfterInsert() { endInsertRows(); }
void QueueListModel::BeforeRemove(int p) { beginRemoveRows({}, p, p); }
void QueueListModel::AfterRemove() { endRemoveRows(); }
void QueueListModel::BeforeReset() { beginResetModel(); }
void QueueListModel::AfterReset() { endResetModel(); }
void QueueListModel::RowChanged(int p) {
  emit dataChanged(index(p, 0), index(p, queue::kColumnCount - 1));
}

}  // namespace app
