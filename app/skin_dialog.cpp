/*
 * Lets the user pick one skin from a list. Each row carries a swatch icon drawn from the skin's
 * colours, and the current row drives a small painted preview of a window in that skin. Ask runs
 * the dialog modally and returns the chosen row, which is the skin index because rows are added in
 * index order.
 */
#include "app/skin_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/skins.h"

namespace {

// Three bands (window, accent, base) in a rounded tile: the skin at a glance.
QIcon SwatchIcon(int index, qreal dpr) {
  const skins::Swatch s = skins::SkinSwatch(index);
  const QSize logical(28, 18);
  QPixmap pixmap(logical * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  // The rounded rect is inset half a pixel so the 1-pixel outline falls on pixel centres, and the
  // bands are clipped to it.
  clip.addRoundedRect(QRectF(0.5, 0.5, logical.width() - 1.0, logical.height() - 1.0), 3, 3);
  p.setClipPath(clip);
  const qreal band = logical.width() / 3.0;
  p.fillRect(QRectF(0, 0, band, logical.height()), s.window);
  p.fillRect(QRectF(band, 0, band, logical.height()), s.accent);
  // Each band is 28 / 3 ≈ 9.33 wide; the last is one wider so rounding leaves no gap at the right
  // edge.
  p.fillRect(QRectF(2 * band, 0, band + 1, logical.height()), s.base);
  // Clipping is turned off first so the clip path does not cut off half of the outline.
  p.setClipping(false);
  p.setPen(QPen(s.text, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(0.5, 0.5, logical.width() - 1.0, logical.height() - 1.0), 3, 3);
  return QIcon(pixmap);
}

}  // namespace

SkinPreview::SkinPreview(QWidget* parent) : QWidget(parent) { setMinimumSize(sizeHint()); }

void SkinPreview::setSkin(int index) {
  skin_ = index;
  update();
}

void SkinPreview::paintEvent(QPaintEvent*) {
  const skins::Swatch s = skins::SkinSwatch(skin_);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(s.text, 1));
  p.setBrush(s.window);
  p.drawRoundedRect(frame, 4, 4);
  // Title band, a list with one selected line, a button.
  const QRectF title(frame.left() + 1, frame.top() + 1, frame.width() - 2, 16);
  p.setPen(Qt::NoPen);
  p.setBrush(s.accent);
  p.drawRoundedRect(title, 3, 3);
  const QRectF list(frame.left() + 10, title.bottom() + 10, frame.width() - 20, 48);
  p.setPen(QPen(s.text, 1));
  p.setBrush(s.base);
  p.drawRect(list);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    const QRectF line(list.left() + 6, list.top() + 7 + i * 14, list.width() * (0.7 - 0.15 * i), 4);
    if (i == 1) {
      p.setBrush(s.accent);
      p.drawRect(QRectF(list.left() + 1, line.top() - 4, list.width() - 2, 12));
    }
    QColor ink = s.text;
    if (i == 1) ink = skins::SkinPalette(skin_).color(QPalette::HighlightedText);
    p.setBrush(ink);
    p.drawRoundedRect(line, 2, 2);
  }
  // The button sits 58 from the right edge, so its 48-pixel width leaves a 10-pixel margin.
  const QRectF button(frame.right() - 58, list.bottom() + 10, 48, 18);
  p.setPen(QPen(s.text, 1));
  p.setBrush(s.button);
  p.drawRoundedRect(button, 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(s.buttonText);
  p.drawRoundedRect(QRectF(button.left() + 12, button.center().y() - 2, button.width() - 24, 4), 2, 2);
}

TbsSelectSkinDialog::TbsSelectSkinDialog(int current, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TbsSelectSkinDialog"));
  setWindowTitle(QStringLiteral("Select skin"));

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("SkinList"));
  list_->setIconSize(QSize(28, 18));
  list_->setSpacing(1);
  for (int i = 0; i < skins::SkinCount(); ++i) {
    auto* item = new QListWidgetItem(SwatchIcon(i, devicePixelRatioF()), skins::SkinDisplayName(i), list_);
    item->setToolTip(skins::SkinFileName(i));
  }
  const int rows = skins::SkinCount();
  // The list is fixed to fit every row without scrolling: row height plus spacing above and below,
  // times the rows, plus the frame on both sides and 2 more.
  list_->setFixedHeight(rows * (list_->sizeHintForRow(0) + 2 * list_->spacing()) + 2 * list_->frameWidth() + 2);
  list_->setMinimumWidth(150);

  preview_ = new SkinPreview(this);
  preview_->setObjectName(QStringLiteral("SkinPreview"));

  buttons_ = new QDialogButtonBox(this);
  QPushButton* ok = buttons_->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setDefault(true);
  QPushButton* cancel = buttons_->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  // OK follows whether a row is current, and only a real row moves the preview.
  connect(list_, &QListWidget::currentRowChanged, this, [this, ok](int row) {
    ok->setEnabled(row >= 0);
    if (row >= 0) preview_->setSkin(row);
  });

  auto* caption = new QLabel(QStringLiteral("预览"), this);
  auto* side = new QVBoxLayout;
  side->addWidget(caption);
  side->addWidget(preview_);
  side->addStretch(1);

  auto* row = new QHBoxLayout;
  row->addWidget(list_, 1);
  row->addSpacing(8);
  row->addLayout(side);

  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addWidget(buttons_);
  // SetFixedSize pins the dialog to its layout's size, so it cannot be resized.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // An out-of-range current leaves no row selected and OK disabled until the user picks one.
  if (current >= 0 && current < skins::SkinCount()) {
    list_->setCurrentRow(current);
  } else {
    ok->setEnabled(false);
  }
  list_->setFocus();
}

int TbsSelectSkinDialog::selectedIndex() const { return list_->currentRow(); }

std::optional<int> TbsSelectSkinDialog::Ask(QWidget* parent, int current) {
  TbsSelectSkinDialog dialog(current, parent);
  // Cancel, closing, or no selected row all give nullopt.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedIndex() < 0) return std::nullopt;
  return dialog.selectedIndex();
}
