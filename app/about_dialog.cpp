/*
 * Builds the about dialog and the hyperlink label inside it. CjkFont takes a copy of the
 * application font and gives it the first installed family from the caller's list or one fixed
 * fallback, plus a pixel size and weight. LinkLabel tracks mouse-over and focus separately. Both
 * feed setHot, which restyles only when the combined state flips, and restyle picks a blue from
 * the window palette's lightness. A click, Return, Enter or Space hands the stored QUrl to the
 * open_ callback. TForm2 centres each row with stretches, and on every show refreshes its icon for
 * the screen's pixel ratio, centres itself and focuses OK.
 */
#include "app/about_dialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "resources/pictures.h"

// Names are matched case-insensitively and the loop stops at the first hit, so the caller's order
// is its preference. When nothing matches, the application font's family stays and only size and
// weight change.
QFont CjkFont(const QStringList& families, int pixelSize, bool bold) {
  const QStringList installed = QFontDatabase::families();
  QFont font = QApplication::font();
  QStringList wanted = families;
  // The fallback goes after the caller's families, so it is used only when none of them is
  // installed.
  wanted << QStringLiteral("WenQuanYi Micro Hei");
  for (const QString& family : wanted) {
    if (installed.contains(family, Qt::CaseInsensitive)) {
      font.setFamily(family);
      break;
    }
  }
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

LinkLabel::LinkLabel(const QString& address, OpenUrlFn open, QWidget* parent)
    : QLabel(address, parent), address_(QUrl(address)), open_(std::move(open)) {
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  // StrongFocus lets Tab reach the label, which is what makes the focus glow and the Enter/Space
  // path in keyPressEvent reachable.
  setFocusPolicy(Qt::StrongFocus);
  setToolTip(address);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  // hot_ starts false, so this first restyle clears any sheet and effect rather than painting the
  // glow.
  restyle();
}

void LinkLabel::setHot(bool hot) {
  // Unchanged values are skipped so the effect is not rebuilt on every event. For example, the
  // mouse entering a label that already has focus leaves hot_ true and does nothing.
  if (hot == hot_) return;
  hot_ = hot;
  restyle();
}

// Blue that reads on the window's background: light blue on dark looks,
// deep blue on light ones. The glow is a blurred halo of the same blue.
void LinkLabel::restyle() {
  // Setting our own sheet changes our palette, which calls us again.
  if (restyling_) return;
  restyling_ = true;
  // The palette is read from the top-level window rather than the label, whose own palette this
  // method's style sheet changes.
  const QColor window = this->window()->palette().color(QPalette::Window);
  // Lightness runs from 0 to 255. A window colour of lightness 40 counts as dark and gets the
  // light blue; one of 240 gets the deep blue.
  const bool darkLook = window.lightness() < 128;
  if (hot_) {
    const QColor blue = darkLook ? QColor(0x6f, 0xb0, 0xff) : QColor(0x0a, 0x58, 0xca);
    setStyleSheet(QStringLiteral("color: %1;").arg(blue.name()));
    // A new effect is made on every hot restyle. setGraphicsEffect deletes the effect it replaces,
    // so effects do not pile up on the label.
    auto* glow = new QGraphicsDropShadowEffect(this);
    glow->setOffset(0, 0);
    glow->setBlurRadius(10);
    QColor halo = blue;
    // Alpha 200 of 255 on dark windows and 110 on light ones; the blur radius of 10 and zero
    // offset spread the halo evenly around the text.
    halo.setAlpha(darkLook ? 200 : 110);
    glow->setColor(halo);
    setGraphicsEffect(glow);
  } else {
    setStyleSheet(QString());
    setGraphicsEffect(nullptr);
  }
  // Cleared only after both the sheet and the effect are set, so the palette change caused in
  // between does not start a second restyle.
  restyling_ = false;
}

void LinkLabel::enterEvent(QEnterEvent* event) {
  // hovered_ is kept apart from hot_ so that losing focus can fall back to whether the mouse is
  // still over the label.
  hovered_ = true;
  setHot(true);
  QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
  hovered_ = false;
  // Leaving keeps the glow while the label has focus: the mouse and the focus each hold it on
  // their own.
  setHot(hasFocus());
  QLabel::leaveEvent(event);
}

void LinkLabel::focusInEvent(QFocusEvent* event) {
  setHot(true);
  QLabel::focusInEvent(event);
}

void LinkLabel::focusOutEvent(QFocusEvent* event) {
  setHot(hovered_);
  QLabel::focusOutEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left-button release inside the label opens the address, so pressing and dragging off it
  // cancels. The base class still sees every release.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_)
    open_(address_);
  QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
  // These keys are consumed without reaching QLabel. Any other key, or any key when no callback is
  // set, goes on to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
      open_) {
    open_(address_);
    return;
  }
  QLabel::keyPressEvent(event);
}

void LinkLabel::changeEvent(QEvent* event) {
  // A label that is not hot has no sheet or effect, so a palette change needs no restyle for it.
  if (event->type() == QEvent::PaletteChange && hot_) restyle();  // a new look: pick the blue again
  QLabel::changeEvent(event);
}

// Fixed at 338×245 with a title bar that offers only a close button. Every widget is placed by the
// nested layouts built at the end.
TForm2::TForm2(const QString& webSite, OpenUrlFn openUrl, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TForm2"));
  setWindowTitle(QStringLiteral("关于软件"));
  setFixedSize(338, 245);

  title_ = new QLabel(QStringLiteral("QuorvaneMP3格式转换器"), this);
  title_->setObjectName(QStringLiteral("TitleLabel"));
  title_->setFont(CjkFont({QStringLiteral("黑体"), QStringLiteral("SimHei")}, 20, false));
  title_->setAlignment(Qt::AlignCenter);

  icon_ = new QLabel(this);
  icon_->setObjectName(QStringLiteral("IconImage"));
  icon_->setFixedSize(64, 64);
  // The pixmap matches the pixel ratio at construction time; showEvent replaces it whenever the
  // dialog is shown.
  icon_->setPixmap(pictures::ProgramPng(devicePixelRatioF()));

  version_ = new QLabel(QStringLiteral("版本:15.7.0.0"), this);
  version_->setObjectName(QStringLiteral("VersionLabel"));
  version_->setFont(CjkFont({QStringLiteral("宋体"), QStringLiteral("SimSun")}, 16, true));

  siteCaption_ = new QLabel(QStringLiteral("官方网站："), this);
  siteCaption_->setObjectName(QStringLiteral("SiteCaption"));
  // openUrl is moved into the link, so the dialog keeps no copy of the callback.
  link_ = new LinkLabel(webSite, std::move(openUrl), this);
  link_->setObjectName(QStringLiteral("SiteLink"));

  ok_ = new QPushButton(QStringLiteral("确定"), this);
  ok_->setObjectName(QStringLiteral("OkButton"));
  // As the default button, OK takes Enter pressed elsewhere in the dialog. While the link has
  // focus, its own keyPressEvent takes Enter first.
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

  auto* iconRow = new QHBoxLayout;
  iconRow->addStretch(1);
  iconRow->addWidget(icon_);
  iconRow->addSpacing(14);
  iconRow->addWidget(version_);
  iconRow->addStretch(1);

  auto* siteRow = new QHBoxLayout;
  siteRow->addStretch(1);
  siteRow->addWidget(siteCaption_);
  siteRow->addWidget(link_);
  siteRow->addStretch(1);

  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(ok_);
  buttonRow->addStretch(1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 18, 18, 16);
  column->addWidget(title_);
  column->addSpacing(10);
  column->addLayout(iconRow);
  column->addSpacing(10);
  column->addLayout(siteRow);
  // This stretch absorbs the spare height, so the button row sits on the bottom margin.
  column->addStretch(1);
  column->addLayout(buttonRow);
}

void TForm2::showEvent(QShowEvent* event) {
  // The icon follows the screen's ratio (the dialog may open on another screen).
  icon_->setPixmap(pictures::ProgramPng(devicePixelRatioF()));
  // screen() may be null, in which case the dialog keeps its position. Otherwise the whole frame,
  // title bar included, is centred on the screen's available area.
  if (QScreen* s = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
  }
  // Focus goes to OK on every show, so Enter closes the dialog rather than opening the link.
  ok_->setFocus();
  QDialog::showEvent(event);
}
