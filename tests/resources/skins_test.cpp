/*
 * Checks the seven skins, each of which gives a style sheet and a palette. The tests check each
 * skin's definition and the contrast of its palette colours, apply skins to the whole application,
 * and compare screenshots of Sample. Sample is a small window with ordinary controls and with
 * controls whose object names mark them for a fixed look. The screenshot tests apply skins one
 * after another to the same window, and Shot handles pending events before each grab, so every
 * grab shows the skin just applied. A skin applied here stays applied for the tests that follow in
 * the same run.
 */
#include "settings/skins.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "resources/pictures.h"
#include "tests/resources/pixels.h"

namespace {

double Luminance(const QColor& c) {
  // Each sRGB channel from 0 to 1 is linearised: below 0.03928 by dividing by 12.92, above it by
  // the 2.4 power curve. The channels are then weighted by 0.2126, 0.7152 and 0.0722.
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// WCAG contrast ratio, 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
  const double x = Luminance(a), y = Luminance(b);
  // The 0.05 offset keeps the ratio finite for black: black on white gives 1.05 / 0.05 = 21, and
  // equal colours give 1.
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QImage Shot(QWidget* w) {
  // Events queued by the last skin change or popup are handled first, so the grab shows their
  // result.
  QApplication::processEvents();
  return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// A small window with the kinds of controls every look restyles, and the
// fixed-look controls of the toolbar and the format lists.
struct Sample {
  // The window is the Qt parent of every widget and layout below, so the raw pointers stay valid
  // for as long as the Sample lives.
  QWidget window;
  QToolButton* fixedButton;
  QToolButton* fixedDisabled;
  QComboBox* fixedList;
  QPushButton* normalButton;
  QWidget* controls;

  Sample() {
    auto* column = new QVBoxLayout(&window);
    auto* toolbar = new QHBoxLayout;
    fixedButton = new QToolButton(&window);
    // ApplyFixedLook finds these controls by object name. normalButton and the rest of controls
    // have no such name and follow the skin.
    fixedButton->setObjectName(QStringLiteral("bsSkinButton2"));
    fixedButton->setText(QStringLiteral("开始"));
    fixedButton->setIcon(pictures::NormalIcon(pictures::Picture::Start));
    fixedButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    fixedButton->setFixedSize(74, 62);
    fixedDisabled = new QToolButton(&window);
    fixedDisabled->setObjectName(QStringLiteral("bsSkinButton9"));
    fixedDisabled->setText(QStringLiteral("停止"));
    fixedDisabled->setFixedSize(78, 62);
    fixedDisabled->setEnabled(false);
    fixedList = new QComboBox(&window);
    fixedList->setObjectName(QStringLiteral("bsSkinOfficeComboBox2"));
    fixedList->addItem(pictures::GroupIcon(1), QStringLiteral("常用音频"));
    fixedList->setFixedSize(140, 51);
    toolbar->addWidget(fixedButton);
    toolbar->addWidget(fixedDisabled);
    toolbar->addWidget(fixedList);
    column->addLayout(toolbar);

    // controls groups the restyled widgets so that one grab covers them all.
    controls = new QWidget(&window);
    auto* grid = new QVBoxLayout(controls);
    normalButton = new QPushButton(QStringLiteral("删除"), controls);
    grid->addWidget(normalButton);
    auto* edit = new QLineEdit(QStringLiteral("输出"), controls);
    grid->addWidget(edit);
    auto* check = new QCheckBox(QStringLiteral("预览"), controls);
    check->setChecked(true);
    grid->addWidget(check);
    auto* list = new QListWidget(controls);
    list->addItems({QStringLiteral("a.mp3"), QStringLiteral("b.avi"), QStringLiteral("c.wav")});
    list->setCurrentRow(1);
    list->setFixedHeight(70);
    grid->addWidget(list);
    grid->addWidget(new QSlider(Qt::Horizontal, controls));
    auto* choice = new QComboBox(controls);
    choice->addItem(QStringLiteral("320x240"));
    grid->addWidget(choice);
    column->addWidget(controls);
    window.resize(360, 330);
    // The fixed look is applied once, before any skin. The tests later show that it survives every
    // skin change.
    skins::ApplyFixedLook(&window);
    window.show();
  }
};

}  // namespace

TEST(Skins, EachSkinFileDefinesEveryNameAndItsPaletteColours) {
  // Skins are indexed 0 to 6. Index 7 reports problems, and 7 and -1 have empty display names.
  ASSERT_EQ(skins::SkinCount(), 7);
  for (int i = 0; i < skins::SkinCount(); ++i) {
    SCOPED_TRACE(skins::SkinFileName(i).toStdString());
    EXPECT_TRUE(skins::SkinProblems(i).isEmpty()) << skins::SkinProblems(i).join("; ").toStdString();
    // No '@' may remain in a finished style sheet.
    EXPECT_FALSE(skins::SkinStyleSheet(i).contains(QLatin1Char('@')));
  }
  EXPECT_FALSE(skins::SkinProblems(7).isEmpty());
  EXPECT_TRUE(skins::SkinDisplayName(-1).isEmpty());
  EXPECT_TRUE(skins::SkinDisplayName(7).isEmpty());
}

TEST(Skins, EachSkinReadsWell) {
  for (int i = 0; i < skins::SkinCount(); ++i) {
    SCOPED_TRACE(skins::SkinDisplayName(i).toStdString());
    const QPalette p = skins::SkinPalette(i);
    auto c = [&](QPalette::ColorRole r) { return p.color(QPalette::Active, r); };
    // Text must reach a ratio of 7 against its background, and button, selection and tooltip text
    // must reach 4.5.
    EXPECT_GE(Contrast(c(QPalette::Text), c(QPalette::Base)), 7.0);
    EXPECT_GE(Contrast(c(QPalette::WindowText), c(QPalette::Window)), 7.0);
    EXPECT_GE(Contrast(c(QPalette::ButtonText), c(QPalette::Button)), 4.5);
    EXPECT_GE(Contrast(c(QPalette::HighlightedText), c(QPalette::Highlight)), 4.5);
    EXPECT_GE(Contrast(c(QPalette::ToolTipText), c(QPalette::ToolTipBase)), 4.5);
    // At 1.6, the selection colour stands out from the list background.
    EXPECT_GE(Contrast(c(QPalette::Highlight), c(QPalette::Base)), 1.6) << "selection visible in lists";
    // Greyed text must still be legible but clearly weaker than normal text.
    const double greyed = Contrast(p.color(QPalette::Disabled, QPalette::WindowText), c(QPalette::Window));
    EXPECT_GE(greyed, 1.6);
    // Disabled text must lie between 1.6 and half the normal contrast; for example, a normal
    // contrast of 14 allows at most 7.
    EXPECT_LE(greyed, Contrast(c(QPalette::WindowText), c(QPalette::Window)) / 2);
  }
}

TEST(Skins, ApplyingChangesTheWholeApplicationAndRefusesUnknownIndices) {
  ASSERT_TRUE(skins::ApplySkin(2));
  EXPECT_EQ(skins::CurrentSkin(), 2);
  EXPECT_TRUE(skins::IsSkinApplied());
  EXPECT_EQ(qApp->styleSheet(), skins::SkinStyleSheet(2));
  EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), skins::SkinPalette(2).color(QPalette::Highlight));
  for (int bad : {-1, 7, 100}) {
    // A refused index must leave the current skin and the application's style sheet at skin 2.
    EXPECT_FALSE(skins::ApplySkin(bad));
    EXPECT_EQ(skins::CurrentSkin(), 2);
    EXPECT_EQ(qApp->styleSheet(), skins::SkinStyleSheet(2));
  }
}

TEST(Skins, TheSevenSkinsLookClearlyDifferent) {
  Sample sample;
  std::vector<QImage> shots;
  for (int i = 0; i < skins::SkinCount(); ++i) {
    skins::ApplySkin(i);
    shots.push_back(Shot(sample.controls));
  }
  for (int i = 0; i < skins::SkinCount(); ++i)
    for (int j = i + 1; j < skins::SkinCount(); ++j)
      EXPECT_GT(DifferingShare(shots[i], shots[j], 30), 0.3) << skins::SkinDisplayName(i).toStdString() << " vs "
                                                     << skins::SkinDisplayName(j).toStdString();
}

TEST(Skins, TheFixedLookControlsStayTheSameUnderEverySkin) {
  Sample sample;
  skins::ApplySkin(0);
  // The reference images are taken under skin 0. Every other skin must give identical images of
  // the fixed controls, while the ordinary button must change.
  const QImage button = Shot(sample.fixedButton), disabled = Shot(sample.fixedDisabled),
               list = Shot(sample.fixedList), normal = Shot(sample.normalButton);
  // The drop-down list of the format list keeps the look too.
  sample.fixedList->showPopup();
  const QImage popup = Shot(sample.fixedList->view());
  // The popup is hidden again after each grab so that it is not left open while the next skin is
  // applied.
  sample.fixedList->hidePopup();
  for (int i = 1; i < skins::SkinCount(); ++i) {
    SCOPED_TRACE(skins::SkinDisplayName(i).toStdString());
    skins::ApplySkin(i);
    EXPECT_EQ(Shot(sample.fixedButton), button);
    EXPECT_EQ(Shot(sample.fixedDisabled), disabled);
    EXPECT_EQ(Shot(sample.fixedList), list);
    sample.fixedList->showPopup();
    EXPECT_EQ(Shot(sample.fixedList->view()), popup);
    sample.fixedList->hidePopup();
    EXPECT_GT(DifferingShare(Shot(sample.normalButton), normal, 30), 0.3) << "an ordinary button follows the skin";
  }
}

TEST(Skins, FixedLookIsAppliedByNameAndCountsWhatItFound) {
  QWidget window;
  for (const QString& name : skins::FixedLookControlNames()) {
    auto* w = new QToolButton(&window);
    w->setObjectName(name);
  }
  auto* other = new QToolButton(&window);
  other->setObjectName(QStringLiteral("bsSkinButton7"));
  // There is one widget for each fixed-look name, plus bsSkinButton7, which is not one of them.
  // The count of 8 is the number of marked widgets found, and the extra widget keeps an empty
  // style sheet. A null window gives 0.
  EXPECT_EQ(skins::ApplyFixedLook(&window), 8);
  EXPECT_TRUE(other->styleSheet().isEmpty());
  EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("bsSkinButton11"))->styleSheet(),
            skins::FixedLookStyleSheet());
  EXPECT_EQ(skins::ApplyFixedLook(nullptr), 0);
}
