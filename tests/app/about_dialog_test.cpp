/*
 * Tests the about dialog TForm2. It checks the dialog's fixed size, texts and fonts, and that no
 * child is cut off under any skin. It checks how the site link reacts to the mouse and keyboard
 * and reports opening through the callback it was given. It also checks that OK closes the dialog
 * across repeated showings. Recorder collects the URLs handed to that callback so the tests can
 * count them.
 */
#include "app/about_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "settings/skins.h"

namespace {

struct Recorder {
  std::vector<QUrl> opened;
  // The lambda captures this, so the Recorder must outlive any dialog holding the function.
  OpenUrlFn fn() {
    return [this](const QUrl& url) { opened.push_back(url); };
  }
};

template <typename T>
T* Child(QWidget& parent, const char* name) {
  T* w = parent.findChild<T*>(QString::fromLatin1(name));
  // EXPECT rather than ASSERT, so a missing child is reported by name and the test goes on.
  EXPECT_NE(w, nullptr) << name;
  return w;
}

}  // namespace

TEST(AboutDialog, ShowsTitleVersionSiteAndOkAtItsFixedSize) {
  Recorder recorder;
  TForm2 about(QStringLiteral("http://www.quorvane.com"), recorder.fn());
  EXPECT_EQ(about.objectName(), QStringLiteral("TForm2"));
  EXPECT_EQ(about.windowTitle(), QStringLiteral("关于软件"));
  EXPECT_EQ(about.minimumSize(), QSize(338, 245));
  EXPECT_EQ(about.maximumSize(), QSize(338, 245));
  // Equal minimum and maximum sizes keep the dialog from being resized. The flag checks confirm
  // the title bar has no minimise, maximise or help buttons.
  EXPECT_FALSE(about.windowFlags() & Qt::WindowMinMaxButtonsHint);
  EXPECT_FALSE(about.windowFlags() & Qt::WindowContextHelpButtonHint);

  auto* title = Child<QLabel>(about, "TitleLabel");
  EXPECT_EQ(title->text(), QStringLiteral("QuorvaneMP3格式转换器"));
  EXPECT_EQ(title->font().pixelSize(), 20);
  auto* version = Child<QLabel>(about, "VersionLabel");
  EXPECT_EQ(version->text(), QStringLiteral("版本:15.7.0.0"));
  EXPECT_EQ(version->font().pixelSize(), 16);
  EXPECT_TRUE(version->font().bold());
  EXPECT_EQ(Child<QLabel>(about, "SiteCaption")->text(), QStringLiteral("官方网站："));
  auto* link = Child<LinkLabel>(about, "SiteLink");
  EXPECT_EQ(link->text(), QStringLiteral("http://www.quorvane.com"));
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(Child<QPushButton>(about, "OkButton")->text(), QStringLiteral("确定"));
  const QPixmap icon = Child<QLabel>(about, "IconImage")->pixmap();
  EXPECT_FALSE(icon.isNull());
  EXPECT_TRUE(icon.hasAlphaChannel());
}

TEST(AboutDialog, NothingIsClippedUnderAnySkin) {
  for (int skin = 0; skin < skins::SkinCount(); ++skin) {
    SCOPED_TRACE(skin);
    // Each skin is applied before the dialog is built, so its style sheet and palette affect the
    // size hints checked below.
    skins::ApplySkin(skin);
    // An empty callback is passed because this test never activates the link.
    TForm2 about(QStringLiteral("http://www.quorvane.com"), {});
    about.show();
    // Processing events lets the layout run after show, so widths and heights reflect the skin in
    // force.
    QApplication::processEvents();
    for (QWidget* w : about.findChildren<QWidget*>()) {
      SCOPED_TRACE(w->objectName().toStdString());
      // Each child must be at least its size hint and, mapped into dialog coordinates, lie wholly
      // inside the dialog's rect.
      EXPECT_GE(w->width(), w->sizeHint().width());
      EXPECT_GE(w->height(), w->sizeHint().height());
      EXPECT_TRUE(about.rect().contains(QRect(w->mapTo(&about, QPoint(0, 0)), w->size())));
    }
  }
}

TEST(AboutDialog, TheLinkLightsUpUnderTheMouseAndOpensTheSiteThroughTheCallback) {
  Recorder recorder;
  TForm2 about(QStringLiteral("http://www.quorvane.com"), recorder.fn());
  about.show();
  auto* link = about.findChild<LinkLabel*>(QStringLiteral("SiteLink"));
  ASSERT_NE(link, nullptr);
  const QColor before = link->palette().color(QPalette::WindowText);
  EXPECT_FALSE(link->isHot());

  // The enter event is sent directly, so the test does not depend on the real cursor position.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(link, &enter);
  EXPECT_TRUE(link->isHot());
  const QColor hot = link->palette().color(QPalette::WindowText);
  EXPECT_NE(hot, before);
  // For example, a red of 0 requires a blue above 60.
  EXPECT_GT(hot.blue(), hot.red() + 60) << "blue while the mouse is over it";
  EXPECT_NE(link->graphicsEffect(), nullptr) << "with a glow";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(link, &leave);
  EXPECT_FALSE(link->isHot());
  EXPECT_EQ(link->graphicsEffect(), nullptr);

  // Of the three inputs, the left click and Return each open the site and the right click must
  // not, hence exactly two recorded opens with the same URL.
  QTest::mouseClick(link, Qt::LeftButton);
  QTest::mouseClick(link, Qt::RightButton);
  link->setFocus();
  QTest::keyClick(link, Qt::Key_Return);
  ASSERT_EQ(recorder.opened.size(), 2u);
  EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("http://www.quorvane.com")));
  EXPECT_EQ(recorder.opened[1], recorder.opened[0]);
}

TEST(AboutDialog, OkClosesAndASecondOpeningShowsTheSameContent) {
  // A site different from the default shows that the link text comes from the constructor
  // argument.
  TForm2 about(QStringLiteral("https://example.org"), {});
  for (int round = 0; round < 2; ++round) {
    about.show();
    QApplication::processEvents();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.findChild<LinkLabel*>(QStringLiteral("SiteLink"))->text(), QStringLiteral("https://example.org"));
    // A new spy each round counts only that round's accept, so each click must accept exactly once
    // and hide the dialog.
    QSignalSpy accepted(&about, &QDialog::accepted);
    QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(about.isVisible());
  }
}
