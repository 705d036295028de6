/*
 * Checks the program's pictures as rendered pixmaps. Each picture is drawn at device pixel ratios
 * 1 and 2, and Measure counts its opaque and transparent pixels, its strongest colour and its mean
 * alpha. Pairs of images are compared with DifferingShare. The tests cover the normal and greyed
 * renderings, the icons built from them, the six format-group icons, the program PNG and a
 * placeholder picture drawn from a palette.
 */
#include "resources/pictures.h"
#include "tests/resources/pixels.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPalette>

using pictures::Picture;

namespace {

// The pictures the tests loop over; one left out of this list goes unchecked.
constexpr Picture kAll[] = {
    Picture::Add,         Picture::Start,        Picture::Stop,         Picture::Pause,
    Picture::Resume,      Picture::Options,      Picture::Delete,       Picture::Clear,
    Picture::MoveDown,    Picture::MoveUp,       Picture::Rename,       Picture::Browse,
    Picture::OpenFolder,  Picture::PreviewPlay,  Picture::PreviewPause, Picture::PreviewStop,
    Picture::SoundOn,     Picture::SoundOff,     Picture::Snapshot,     Picture::PreviewSettings,
    Picture::Program,
};
// The group numbers expected to have icons. The last test checks each of these six and also that
// 2, 4, 30 and -1 have none.
constexpr int kGroups[] = {1, 0, 10, 3, 29, 6};

// maxSaturation is taken only over pixels with alpha above 40, so faint edge pixels of a greyed
// image cannot count as colour.
struct Coverage {
  int opaque = 0;       // alpha > 200
  int transparent = 0;  // alpha == 0
  int maxSaturation = 0;
  double meanAlpha = 0;
};

Coverage Measure(const QPixmap& pixmap) {
  // Converting first means every pixmap is read in the same format before its pixels are counted.
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  Coverage c;
  double alphaSum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor px = image.pixelColor(x, y);
      if (px.alpha() > 200) ++c.opaque;
      if (px.alpha() == 0) ++c.transparent;
      if (px.alpha() > 40) c.maxSaturation = std::max(c.maxSaturation, px.hsvSaturation());
      alphaSum += px.alpha();
    }
  // meanAlpha is the average alpha over all pixels, from 0 to 255.
  c.meanAlpha = alphaSum / (image.width() * image.height());
  return c;
}

}  // namespace

TEST(Pictures, EveryButtonPictureDrawsSharplyAtOneAndTwoTimesItsSize) {
  for (Picture p : kAll) {
    SCOPED_TRACE(pictures::SourcePath(p).toStdString());
    const QSize logical = pictures::DesignSize(p);
    // A design size may only be 16, 32 or 64 pixels square.
    EXPECT_TRUE(logical == QSize(32, 32) || logical == QSize(16, 16) || logical == QSize(64, 64));
    for (qreal dpr : {1.0, 2.0}) {
      const QPixmap pixmap = pictures::Render(p, dpr);
      ASSERT_FALSE(pixmap.isNull());
      // The pixmap holds device pixels: a 32×32 picture at ratio 2 is 64×64, and it keeps the
      // ratio so it paints at 32×32 logical.
      EXPECT_EQ(pixmap.size(), logical * dpr);
      EXPECT_EQ(pixmap.devicePixelRatio(), dpr);
      const Coverage c = Measure(pixmap);
      // More than an eighth of the pixels must be nearly opaque, for example over 128 of the 1024
      // at 32×32.
      EXPECT_GT(c.opaque, pixmap.width() * pixmap.height() / 8) << "too little drawn";
      EXPECT_GT(c.transparent, 0) << "no transparent margin";
    }
  }
}

TEST(Pictures, TheGreyedImageIsGreyAndFainterThanTheNormalOne) {
  for (Picture p : kAll) {
    SCOPED_TRACE(pictures::SourcePath(p).toStdString());
    const Coverage normal = Measure(pictures::Render(p, 1.0, false));
    const Coverage greyed = Measure(pictures::Render(p, 1.0, true));
    EXPECT_GT(normal.maxSaturation, 60) << "the normal image has colour";
    EXPECT_LT(greyed.maxSaturation, 12) << "the greyed image has none";
    // The greyed mean alpha must be below 70% of the normal one, so the greyed image is fainter
    // and not only colourless.
    EXPECT_LT(greyed.meanAlpha, normal.meanAlpha * 0.7);
  }
}

TEST(Pictures, IconsGiveDevicePixelsForTheRatioAndGreyThemselvesWhenDisabled) {
  const QIcon icon = pictures::NormalIcon(Picture::Start);
  // A 32×32 request at ratio 2 must come back as 64×64 device pixels.
  const QPixmap crisp = icon.pixmap(QSize(32, 32), 2.0);
  EXPECT_EQ(crisp.size(), QSize(64, 64));
  EXPECT_EQ(crisp.devicePixelRatio(), 2.0);
  const QImage disabled = icon.pixmap(QSize(32, 32), 1.0, QIcon::Disabled).toImage();
  const QImage greyed = pictures::GreyedIcon(Picture::Start).pixmap(QSize(32, 32), 1.0).toImage();
  // The icon's own disabled mode must match GreyedIcon in every pixel, within DifferingShare's
  // default threshold of 40.
  EXPECT_EQ(DifferingShare(disabled, greyed), 0.0);
  EXPECT_GT(DifferingShare(icon.pixmap(QSize(32, 32), 1.0).toImage(), greyed), 0.2);
}

TEST(Pictures, TheSixFormatGroupsHaveDistinctIconsAtBothListSizes) {
  std::vector<QImage> drawn;
  for (int group : kGroups) {
    SCOPED_TRACE(group);
    ASSERT_TRUE(pictures::HasGroupIcon(group));
    for (int size : {48, 32}) {
      const QPixmap pixmap = pictures::GroupPixmap(group, size, 2.0);
      ASSERT_FALSE(pixmap.isNull());
      EXPECT_EQ(pixmap.size(), QSize(size, size) * 2);
      EXPECT_GT(Measure(pixmap).opaque, size * size);  // more than a quarter of 4 size^2
    }
    EXPECT_FALSE(pictures::GroupIcon(group).isNull());
    drawn.push_back(pictures::GroupPixmap(group, 48, 1.0).toImage());
  }
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j) EXPECT_GT(DifferingShare(drawn[i], drawn[j]), 0.25) << i << " " << j;
  // A group outside the six gives a null icon and a null pixmap, not a default picture.
  for (int other : {2, 4, 30, -1}) {
    EXPECT_FALSE(pictures::HasGroupIcon(other));
    EXPECT_TRUE(pictures::GroupIcon(other).isNull());
    EXPECT_TRUE(pictures::GroupPixmap(other, 48, 1.0).isNull());
  }
}

TEST(Pictures, TheProgramPngHasTransparencyAndBothRatios) {
  for (qreal dpr : {1.0, 2.0}) {
    const QPixmap png = pictures::ProgramPng(dpr);
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(64, 64) * dpr);
    EXPECT_EQ(png.devicePixelRatio(), dpr);
    EXPECT_TRUE(png.hasAlphaChannel());
    // The corner pixel must be fully transparent and the centre pixel fully opaque.
    EXPECT_EQ(png.toImage().pixelColor(0, 0).alpha(), 0) << "rounded corner is transparent";
    EXPECT_EQ(png.toImage().pixelColor(png.width() / 2, png.height() / 2).alpha(), 255);
  }
  // The PNG is the SVG drawn at that size, not a different picture.
  EXPECT_LT(DifferingShare(pictures::ProgramPng(1.0).toImage(), pictures::Render(Picture::Program, 1.0).toImage()),
            0.02);
}

// The two palettes set only Base, Text and Highlight. The sampled pixel must be light under the
// light palette and dark under the dark one, so the placeholder follows the palette given.
TEST(Pictures, ThePlaceholderFillsItsPanelInTheColoursOfTheLook) {
  QPalette light, dark;
  light.setColor(QPalette::Base, Qt::white);
  light.setColor(QPalette::Text, Qt::black);
  light.setColor(QPalette::Highlight, QColor(0x2c, 0x6c, 0xb4));
  dark.setColor(QPalette::Base, QColor(0x1c, 0x1f, 0x22));
  dark.setColor(QPalette::Text, QColor(0xe8, 0xeb, 0xee));
  dark.setColor(QPalette::Highlight, QColor(0xe0, 0x8a, 0x1e));
  for (qreal dpr : {1.0, 2.0}) {
    const QPixmap a = pictures::PlaceholderPicture(light, dpr);
    EXPECT_EQ(a.size(), pictures::kPlaceholderSize * dpr);
    EXPECT_EQ(a.devicePixelRatio(), dpr);
    const QImage img = a.toImage();
    // 6 * dpr turns 6 logical pixels into device pixels, so the same spot is sampled at both
    // ratios.
    EXPECT_GT(img.pixelColor(img.width() / 2, img.height() - 6 * dpr).lightness(), 200);
    const QImage d = pictures::PlaceholderPicture(dark, dpr).toImage();
    EXPECT_LT(d.pixelColor(d.width() / 2, d.height() - 6 * dpr).lightness(), 60);
  }
}
