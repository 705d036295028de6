/*
 * Draws combo-box items as an icon, a bold title and an optional description line, both in the
 * open list and in the closed box. AddFormatItem stores the description under kDescriptionRole and
 * folds it into the tooltip. The delegate's paint and the combo's paintEvent both clear text and
 * icon from the style option. They let the style draw only the background or frame, then call the
 * shared static PaintContent for the rest. Row height is the fixed value given to the delegate,
 * not one taken from the font.
 */
#include "app/format_combo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStylePainter>

namespace app {

TFormatItemDelegate::TFormatItemDelegate(int itemHeight, int iconSize, QObject* parent)
    : QStyledItemDelegate(parent), itemHeight_(itemHeight), iconSize_(iconSize) {}

void TFormatItemDelegate::PaintContent(QPainter* p, const QRect& rect, const QIcon& icon,
                                       int iconSize, const QString& title,
                                       const QString& description, const QPalette& pal,
                                       bool selected, bool enabled) {
  // The icon is centred vertically 4 px in from the left. A 60 px row with a 32 px icon puts the
  // icon's top 14 px down.
  const QRect iconRect(rect.left() + 4, rect.top() + (rect.height() - iconSize) / 2, iconSize,
                       iconSize);
  icon.paint(p, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
  // The text area starts 8 px after the icon and keeps 2 px clear at top and bottom and 4 px on
  // the right.
  const QRect text = rect.adjusted(iconSize + 12, 2, -4, -2);
  const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
  p->setPen(pal.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  QFont bold = p->font();
  bold.setBold(true);
  const QFont plain = p->font();
  // Without a description, the title alone is centred vertically and is not elided.
  if (description.isEmpty()) {
    p->setFont(bold);
    p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, title);
  } else {
    // The text area is split in two, with the title on the bottom of the upper half and the
    // description on the top of the lower half, so the lines meet in the middle. With an odd
    // height the lower half is one pixel taller.
    const QRect top(text.left(), text.top(), text.width(), text.height() / 2);
    const QRect bottom(text.left(), top.bottom() + 1, text.width(), text.height() - top.height());
    p->setFont(bold);
    p->drawText(top, Qt::AlignBottom | Qt::AlignLeft | Qt::TextSingleLine,
                p->fontMetrics().elidedText(title, Qt::ElideRight, top.width()));
    p->setFont(plain);
    p->drawText(bottom, Qt::AlignTop | Qt::AlignLeft | Qt::TextSingleLine,
                p->fontMetrics().elidedText(description, Qt::ElideRight, bottom.width()));
  }
  // The painter's font is put back as it was found, for callers that do not save and restore.
  p->setFont(plain);
}

void TFormatItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const bool selected = opt.state & QStyle::State_Selected;
  // Text and icon are cleared so that drawControl paints only the background and selection;
  // PaintContent draws the rest.
  opt.text.clear();
  opt.icon = QIcon();
  // The style draws the item's background and selection, we draw the rest.
  opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
  // PaintContent changes pen and font; save and restore keep these from reaching the next item the
  // view paints.
  p->save();
  PaintContent(p, opt.rect, index.data(Qt::DecorationRole).value<QIcon>(), iconSize_,
               index.data(Qt::DisplayRole).toString(), index.data(kDescriptionRole).toString(),
               opt.palette, selected, opt.state & QStyle::State_Enabled);
  p->restore();
}

QSize TFormatItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  // Only the height is forced; the width stays as the style computes it.
  s.setHeight(itemHeight_);
  return s;
}

TFormatCombo::TFormatCombo(int itemHeight, int iconSize, QWidget* parent)
    : QComboBox(parent), itemHeight_(itemHeight) {
  setItemDelegate(new TFormatItemDelegate(itemHeight, iconSize, this));
  // paintEvent passes this icon size to PaintContent when it draws the closed box.
  setIconSize(QSize(iconSize, iconSize));
  setMaxVisibleItems(4);
}

void TFormatCombo::AddFormatItem(const QIcon& icon, const QString& title,
                                 const QString& description) {
  addItem(icon, title);
  // count() - 1 is the item addItem has just appended.
  setItemData(count() - 1, description, kDescriptionRole);
  setItemData(count() - 1, description.isEmpty() ? title : title + "\n" + description,
              Qt::ToolTipRole);
}

void TFormatCombo::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // Cleared as in the delegate, so the style draws the frame and arrow but no text or icon.
  opt.currentText.clear();
  opt.currentIcon = QIcon();
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                              QStyle::SC_ComboBoxEditField, this);
  const int i = currentIndex();
  // With no current item, only the empty frame is drawn.
  if (i < 0) return;
  // selected is false, so the closed box always uses the normal text colour.
  TFormatItemDelegate::PaintContent(&p, field, itemIcon(i), iconSize().width(), itemText(i),
                                    itemData(i, kDescriptionRole).toString(), palette(), false,
                                    isEnabled());
}

}  // namespace app
