/*
 * Checks the skin selection dialog: its list of skins and the preselected one, the preview that
 * follows the highlighted row, that every name fits without scrolling under each skin, and the
 * value Ask returns. The list and buttons are found by object name. Modal runs are driven by a
 * zero-delay timer that acts on the active modal widget once exec has started its loop.
 */
#include "app/skin_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "settings/skins.h"

namespace {

QListWidget* List(QWidget& d) { return d.findChild<QListWidget*>(QStringLiteral("SkinList")); }
QPushButton* Button(QWidget& d, const char* name) {
  return d.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Runs `act` on the modal dialog once it is up.
void WhenShown(std::function<void(TbsSelectSkinDialog&)> act) {
  // The zero-delay timer fires inside the modal dialog's event loop, so act runs on the shown
  // dialog; if no such dialog is active, the test fails there.
  QTimer::singleShot(0, [act] {
    auto* d = qobject_cast<TbsSelectSkinDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    act(*d);
  });
}

}  // namespace

TEST(SkinDialog, ListsTheSevenSkinsWithTheCurrentOnePreselected) {
  TbsSelectSkinDialog dialog(3);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select skin"));
  QListWidget* list = List(dialog);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), skins::SkinCount());
  for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->text(), skins::SkinDisplayName(i));
  EXPECT_EQ(dialog.selectedIndex(), 3);
  EXPECT_TRUE(Button(dialog, "OkButton")->isEnabled());
  EXPECT_EQ(Button(dialog, "CancelButton")->text(), QStringLiteral("取消"));
  EXPECT_EQ(dialog.findChild<SkinPreview*>()->skin(), 3);
  list->setCurrentRow(5);
  EXPECT_EQ(dialog.findChild<SkinPreview*>()->skin(), 5) << "the preview follows the highlight";
}

TEST(SkinDialog, AnIndexOutsideTheListPreselectsNothing) {
  TbsSelectSkinDialog dialog(9);
  // Index 9 is beyond the list, so nothing is selected and OK stays disabled.
  EXPECT_EQ(dialog.selectedIndex(), -1);
  EXPECT_FALSE(Button(dialog, "OkButton")->isEnabled());
}

TEST(SkinDialog, AllSevenNamesShowWithoutScrolling) {
  for (int skin = 0; skin < skins::SkinCount(); ++skin) {
    skins::ApplySkin(skin);
    TbsSelectSkinDialog dialog(skin);
    dialog.show();
    QApplication::processEvents();
    QListWidget* list = List(dialog);
    // The last row's rectangle must lie within the viewport, which fails if the list needs
    // scrolling under that skin.
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    EXPECT_TRUE(list->viewport()->rect().contains(last)) << skin;
  }
}

TEST(SkinDialog, AskReturnsTheConfirmedChoiceOrNothingWhenCancelled) {
  WhenShown([](TbsSelectSkinDialog& d) {
    List(d)->setCurrentRow(5);
    QTest::mouseClick(Button(d, "OkButton"), Qt::LeftButton);
  });
  // Ask returns the highlighted row once OK is pressed, here 5 over the initial 2; Cancel or
  // Escape returns nullopt even after the highlight has changed.
  EXPECT_EQ(TbsSelectSkinDialog::Ask(nullptr, 2), 5);

  WhenShown([](TbsSelectSkinDialog& d) {
    EXPECT_EQ(d.selectedIndex(), 2);
    List(d)->setCurrentRow(6);
    QTest::mouseClick(Button(d, "CancelButton"), Qt::LeftButton);
  });
  EXPECT_EQ(TbsSelectSkinDialog::Ask(nullptr, 2), std::nullopt);

  WhenShown([](TbsSelectSkinDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  EXPECT_EQ(TbsSelectSkinDialog::Ask(nullptr, 2), std::nullopt);
}
