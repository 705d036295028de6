/*
 * Checks the main window's look through the shared WindowTest fixture. The named tool buttons and
 * both format combo boxes must carry pictures, and a disabled button's icon must give the greyed
 * rendering. The skin stored under [Skin] SetSkin is written on a first start and restored on the
 * next. Some widgets must stay pixel-identical across a skin change while others follow it.
 * Screenshots come from Shot, which flushes pending events before grabbing.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QImage>

#include "app/window_look.h"
#include "resources/pictures.h"
#include "settings/skins.h"
#include "tests/app/window_fixture.h"

namespace {

// Pending events are processed first so a style sheet change or repaint has taken effect, letting
// two grabs taken around ApplySkin compare the new look rather than a stale one.
QImage Shot(QWidget* w) {
  QApplication::processEvents();
  return w->grab().toImage();
}

}  // namespace

TEST_F(WindowTest, EveryPictureButtonHasItsPictureAndKeepsItsCaption) {
  // Buttons looked up by object name need an icon and non-empty text, and a style other than
  // icon-only, so the caption is drawn next to the picture.
  const char* captioned[] = {"bsSkinMenuSpeedButton1", "bsSkinButton2", "bsSkinButton9", "bsSkinButton10",
                             "bsSkinButton11", "bsSkinButton12", "bsSkinButton7", "bsSkinButton8",
                             "bsSkinButton4", "bsSkinButton3", "bsSkinButton21", "bsSkinButton5",
                             "bsSkinButton6"};
  for (const char* name : captioned) {
    SCOPED_TRACE(name);
    auto* b = form1->findChild<QToolButton*>(name);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_FALSE(b->text().isEmpty());
    EXPECT_NE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
  }
  // These buttons are reached as members and only need a picture shown at 16 by 16.
  for (QToolButton* b : {form1->bsSkinButton13, form1->bsSkinButton14, form1->bsSkinButton15, form1->bsSkinButton16,
                         form1->bsSkinButton20, form1->bsSkinButton22, form1->bsSkinButton23}) {
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_EQ(b->iconSize(), QSize(16, 16));
  }
  // Every item of the second combo box needs an icon; of the first, only item 0 is checked.
  for (int i = 0; i < form1->bsSkinOfficeComboBox2->count(); ++i)
    EXPECT_FALSE(form1->bsSkinOfficeComboBox2->itemIcon(i).isNull()) << i;
  EXPECT_FALSE(form1->bsSkinOfficeComboBox1->itemIcon(0).isNull());
}

TEST_F(WindowTest, ADisabledButtonShowsItsGreyedPicture) {
  ASSERT_FALSE(form1->bsSkinButton2->isEnabled());  // "开始" with an empty queue
  const QIcon icon = form1->bsSkinButton2->icon();
  // Each icon state is compared pixel for pixel with the picture rendered directly at scale 1.0;
  // the last Render argument chooses the greyed form.
  EXPECT_EQ(icon.pixmap(QSize(32, 32), 1.0, QIcon::Disabled).toImage(),
            pictures::Render(pictures::Picture::Start, 1.0, true).toImage());
  EXPECT_EQ(icon.pixmap(QSize(32, 32), 1.0, QIcon::Normal).toImage(),
            pictures::Render(pictures::Picture::Start, 1.0, false).toImage());
}

TEST_F(WindowTest, AFirstStartStoresAndShowsSkinZero) {
  // The fixture opens the window on an empty temporary folder, so no skin is stored yet; skin 0 is
  // then applied to the whole application's style sheet and also written back to the ini file.
  EXPECT_EQ(skins::CurrentSkin(), 0);
  EXPECT_EQ(ini->ReadString("Skin", "SetSkin", ""), "0");
  EXPECT_EQ(qApp->styleSheet(), skins::SkinStyleSheet(0));
}

TEST_F(WindowTest, AStoredSkinIsShownAtTheNextStart) {
  // Writing 3 and reopening makes the new window read it, and the display name confirms that skin
  // 3 was applied.
  ini->WriteString("Skin", "SetSkin", "3");
  Open();
  EXPECT_EQ(skins::SkinDisplayName(skins::CurrentSkin()), "银河战甲");
  ini->WriteString("Skin", "SetSkin", "9");
  // With 9 stored, the window ends on skin 1 and leaves the stored value as it was; resetting to
  // kInitialSkin first makes the result come from Open, not from the skin left by the previous
  // step.
  skins::ApplySkin(skins::kInitialSkin);  // as a new process would start
  Open();
  EXPECT_EQ(skins::CurrentSkin(), 1);
  EXPECT_EQ(ini->ReadString("Skin", "SetSkin", ""), "9");
}

TEST_F(WindowTest, TheToolbarAndFormatListsKeepTheirLookWhenTheSkinChanges) {
  form1->show();
  // Reference shots are taken under skin 0; after switching to 5, three must be identical while
  // the remove button, bsSkinButton7, must differ.
  skins::ApplySkin(0);
  const QImage options = Shot(form1->bsSkinButton12), start = Shot(form1->bsSkinButton2),
               formats = Shot(form1->bsSkinOfficeComboBox1), remove = Shot(form1->bsSkinButton7);
  skins::ApplySkin(5);
  EXPECT_EQ(Shot(form1->bsSkinButton12), options);
  EXPECT_EQ(Shot(form1->bsSkinButton2), start);
  EXPECT_EQ(Shot(form1->bsSkinOfficeComboBox1), formats);
  EXPECT_NE(Shot(form1->bsSkinButton7), remove) << "the queue buttons follow the skin";
}

TEST_F(WindowTest, ThePlaceholderIsDrawnAgainInTheNewSkinsColours) {
  form1->show();
  skins::ApplySkin(0);
  QApplication::processEvents();
  const QPixmap dark = form1->bsSkinPanel5->pixmap();
  ASSERT_FALSE(dark.isNull());
  // The placeholder pixmap must have its logical size, whatever the screen's device pixel ratio.
  EXPECT_EQ(dark.deviceIndependentSize().toSize(), pictures::kPlaceholderSize);
  skins::ApplySkin(4);
  QApplication::processEvents();
  const QImage light = form1->bsSkinPanel5->pixmap().toImage();
  // The sample point is centred horizontally, 8 pixels above the bottom. Under skin 0 it must be
  // dark (lightness below 90) and under skin 4 light (above 200), which shows the picture was
  // drawn again rather than kept.
  const QPoint inside(light.width() / 2, light.height() - 8);
  EXPECT_LT(dark.toImage().pixelColor(inside).lightness(), 90);
  EXPECT_GT(light.pixelColor(inside).lightness(), 200);
}
