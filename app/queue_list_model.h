// Shows the conversion queue in the list view lvFiles: one row per entry,
// the 25 columns as text.
#pragma once

#include <QAbstractTableModel>

#include "queue/queue.h"

namespace app {

class QueueListModel final : public QAbstractTableModel, private queue::QueueObserver {
  Q_OBJECT
 public:
  explicit QueueListModel(queue::Queue& q, QObject* parent = nullptr);
  ~QueueListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void BeforeInsert(int position) override;
  void AfterInsert() override;
  void BeforeRemove(int position) override;
  void AfterRemove() override;
  void BeforeReset() override;
  void AfterReset() override;
  void RowChanged(int position) override;

  queue::Queue& q_;
};

}  // namespace app
