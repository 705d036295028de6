// The category and format lists: drop-down lists whose items show an icon, a
// title and (for formats) a description line below it.
#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>

namespace app {

inline constexpr int kDescriptionRole = Qt::UserRole + 1;

class TFormatCombo final : public QComboBox {
  Q_OBJECT
 public:
  // itemHeight: 50 for categories (48 px icons), 60 for formats (32 px icons).
  TFormatCombo(int itemHeight, int iconSize, QWidget* parent = nullptr);

  void AddFormatItem(const QIcon& icon, const QString& title, const QString& description);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int itemHeight_;
};

// Draws one item: icon at the left, the title as a heading, the description
// (when there is one) below it.
class TFormatItemDelegate final : public QStyledItemDelegate {
 public:
  TFormatItemDelegate(int itemHeight, int iconSize, QObject* parent);
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Shared by the drop-down items and the closed list.
  static void PaintContent(QPainter* p, const QRect& rect, const QIcon& icon, int iconSize,
                           const QString& title, const QString& description, const QPalette& pal,
                           bool selected, bool enabled);

 private:
  int itemHeight_;
  int iconSize_;
};

}  // namespace app
