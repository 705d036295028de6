// Shows the conversion queue in the list view lvFiles: one row per entry,
// the 25 columns as text. Until an entry's first progress report fills
// "转换大小", the cell shows the estimated output size ("≈12.34MB") in the
// dimmer colour of placeholder text; the estimate is derived from the row
// each time, never stored in it. The input and output cells carry their
// whole path as the tooltip (the view cuts long ones in the middle).
#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "queue/queue.h"

namespace app {

class QueueListModel final : public QAbstractTableModel, private queue::QueueObserver {
  Q_OBJECT
 public:
  explicit QueueListModel(queue::Queue& q, QObject* parent = nullptr);
  // The folder the outputs go to, for the output cells' tooltips.
  void SetOutputFolder(std::function<QString()> folder) { outputFolder_ = std::move(folder); }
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
  std::function<QString()> outputFolder_;
};

}  // namespace app
