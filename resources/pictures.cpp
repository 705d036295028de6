/*
 * Supplies the program's pictures from SVG and PNG files compiled into the Qt resource system,
 * plus one illustration drawn in code. Named pictures and group icons map to resource paths
 * through static tables. RenderSvg draws any path at a requested logical size and device pixel
 * ratio, greys it on request and keeps the result in QPixmapCache. SvgEngine wraps RenderSvg in a
 * QIconEngine, so icons are drawn fresh for every size and mode. PlaceholderPicture paints the
 * empty-queue illustration from the palette's colours.
 */
#include "resources/pictures.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call sits in this function outside
// `pictures`.
static void InitQvResources() { Q_INIT_RESOURCE(qv_resources); }

namespace pictures {

namespace {

struct Source {
  Picture picture;
  const char* file;
  int size;  // design size, square
};

// The size is only what Render uses when no size is asked for; the SVGs scale to any size.
constexpr Source kSources[] = {
    {Picture::Add, "add", 32},
    {Picture::Start, "start", 32},
    {Picture::Stop, "stop", 32},
    {Picture::Pause, "pause", 32},
    {Picture::Resume, "resume", 32},
    {Picture::Options, "options", 32},
    {Picture::Delete, "delete", 32},
    {Picture::Clear, "clear", 32},
    {Picture::MoveDown, "down", 32},
    {Picture::MoveUp, "up", 32},
    {Picture::Rename, "rename", 32},
    {Picture::Browse, "browse", 32},
    {Picture::OpenFolder, "open", 32},
    {Picture::PreviewPlay, "preview_play", 16},
    {Picture::PreviewPause, "preview_pause", 16},
    {Picture::PreviewStop, "preview_stop", 16},
    {Picture::SoundOn, "preview_sound_on", 16},
    {Picture::SoundOff, "preview_sound_off", 16},
    {Picture::Snapshot, "preview_snapshot", 16},
    {Picture::PreviewSettings, "preview_settings", 16},
    {Picture::Program, "program", 64},
};

const Source& SourceOf(Picture picture) {
  // There is no end check, so every Picture passed here must have a row in kSources.
  return *std::find_if(std::begin(kSources), std::end(kSources),
                       [picture](const Source& s) { return s.picture == picture; });
}

struct GroupSource {
  int group;
  const char* file;
};

// Icon numbers equal group numbers; only the six groups the categories reach
// have pictures.
constexpr GroupSource kGroups[] = {
    {1, "group_audio"}, {0, "group_video"}, {10, "group_mp4"}, {3, "group_ipod"}, {29, "group_mp3"},
    {6, "group_modern"},
};

const GroupSource* FindGroup(int group) {
  auto it = std::find_if(std::begin(kGroups), std::end(kGroups),
                         [group](const GroupSource& g) { return g.group == group; });
  // Groups outside the table give null, which HasGroupIcon, GroupIcon and GroupPixmap turn into
  // false, an empty icon or a null pixmap.
  return it == std::end(kGroups) ? nullptr : it;
}

QString PicturePath(const char* file) {
  // "add" becomes ":/qv/pictures/add.svg".
  return QStringLiteral(":/qv/pictures/%1.svg").arg(QLatin1String(file));
}

// The disabled look: luminance only, pulled towards a middle grey and half
// transparent, so it reads as "not now" on light and dark looks alike.
QImage Greyed(QImage image) {
  // Converted to non-premultiplied pixels so the channel arithmetic below works on plain colour
  // values.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x];
      const int luma = (qRed(p) * 11 + qGreen(p) * 16 + qBlue(p) * 5) / 32;
      // Black (luma 0) gives 150 − 51 = 99 and white (luma 255) gives 150 + 50 = 200, so every
      // grey lies between 99 and 200; alpha keeps 55 %, 255 becomes 140.
      const int flat = 150 + (luma - 128) * 2 / 5;
      line[x] = qRgba(flat, flat, flat, qAlpha(p) * 11 / 20);
    }
  }
  return image;
}

// Renders an SVG file into a transparent pixmap of `logical` x `dpr` device
// pixels. The document's aspect is kept, centred.
QPixmap RenderSvg(const QString& path, QSize logical, qreal dpr, bool greyed) {
  InitResources();
  if (logical.isEmpty() || !(dpr > 0)) return {};
  // A 16×16 request at ratio 1.5 becomes 24×24 device pixels.
  const QSize device(qRound(logical.width() * dpr), qRound(logical.height() * dpr));
  // Buttons ask for their icon at every repaint; draw each size once.
  const QString key = QStringLiteral("qv:%1:%2x%3:%4:%5")
                          .arg(path)
                          .arg(device.width())
                          .arg(device.height())
                          .arg(dpr)
                          .arg(greyed ? 1 : 0);
  QPixmap cached;
  // The key holds everything that changes the pixels, including the ratio, since equal device
  // sizes can come from different ratios.
  if (QPixmapCache::find(key, &cached)) return cached;
  QImage image(device, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(path);
  // A missing or invalid file gives a null pixmap, which is not cached, so each request tries
  // again.
  if (!renderer.isValid()) return {};
  {
    // Scoped so the painter ends before the image is converted to a pixmap.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 32×32 design drawn into 48×40 becomes 40×40 at offset (4, 0).
    QSizeF drawn = QSizeF(renderer.defaultSize()).scaled(QSizeF(device), Qt::KeepAspectRatio);
    QRectF target(QPointF((device.width() - drawn.width()) / 2, (device.height() - drawn.height()) / 2),
                  drawn);
    renderer.render(&painter, target);
  }
  QPixmap pixmap = QPixmap::fromImage(greyed ? Greyed(std::move(image)) : std::move(image));
  // Carrying the ratio lets widgets draw the pixmap at its logical size.
  pixmap.setDevicePixelRatio(dpr);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

// Draws an SVG at whatever size and ratio the widget asks for; greyed in the
// disabled mode, or always when built greyed.
class SvgEngine : public QIconEngine {
 public:
  SvgEngine(QString path, bool alwaysGreyed) : path_(std::move(path)), alwaysGreyed_(alwaysGreyed) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // The ratio comes from the device being painted; without a device it counts as 1.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * dpr, mode, state, dpr));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  // `size` is in device pixels here.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    // A scale of 0 or less counts as 1; 48×48 at ratio 2 gives a logical 24×24, which RenderSvg
    // turns back into 48×48 device pixels.
    const qreal dpr = scale > 0 ? scale : 1.0;
    const QSize logical(qMax(1, qRound(size.width() / dpr)), qMax(1, qRound(size.height() / dpr)));
    return RenderSvg(path_, logical, dpr, alwaysGreyed_ || mode == QIcon::Disabled);
  }
  // The SVG scales, so any requested size is available exactly.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  // The clone carries path and grey flag, so a copied icon draws the same.
  QIconEngine* clone() const override { return new SvgEngine(path_, alwaysGreyed_); }
  QString key() const override { return QStringLiteral("qv-svg"); }

 private:
  QString path_;
  bool alwaysGreyed_;
};

QColor Mix(const QColor& a, const QColor& b, qreal t) {
  // Linear mix per channel: t = 0 gives a, t = 1 gives b; alpha is not carried, so the result is
  // opaque.
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

// A tilted file card with a glyph, for the placeholder's illustration.
void DrawCard(QPainter& p, QPointF centre, qreal angle, const QColor& paper, const QColor& edge,
              const QColor& ink, bool note) {
  // Save and restore keep the translation and rotation from reaching later drawing.
  p.save();
  p.translate(centre);
  p.rotate(angle);
  QPainterPath card;
  // A 44×56 card centred on the origin with its top-right corner cut by 12; the polyline below
  // draws the fold.
  card.moveTo(-22, -28);
  card.lineTo(10, -28);
  card.lineTo(22, -16);
  card.lineTo(22, 28);
  card.lineTo(-22, 28);
  card.closeSubpath();
  p.setPen(QPen(edge, 1.6));
  p.setBrush(paper);
  p.drawPath(card);
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({QPointF(10, -28), QPointF(10, -16), QPointF(22, -16)}));
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // A note glyph on one card, a play triangle on the other.
  if (note) {
    p.drawEllipse(QPointF(-6, 14), 6, 4.5);
    p.drawRect(QRectF(-1.5, -12, 3, 26));
    p.drawPolygon(QPolygonF({QPointF(-1.5, -12), QPointF(12, -6), QPointF(12, -1), QPointF(-1.5, -7)}));
  } else {
    p.drawPolygon(QPolygonF({QPointF(-8, -11), QPointF(-8, 13), QPointF(12, 1)}));
  }
  p.restore();
}

}  // namespace

void InitResources() {
  // The static's initialiser runs only once, even with several threads calling at the same time.
  static const bool done = (InitQvResources(), true);
  (void)done;
}

QString SourcePath(Picture picture) { return PicturePath(SourceOf(picture).file); }

QSize DesignSize(Picture picture) {
  const int side = SourceOf(picture).size;
  return {side, side};
}

QPixmap Render(Picture picture, QSize logical, qreal dpr, bool greyed) {
  return RenderSvg(SourcePath(picture), logical, dpr, greyed);
}

QPixmap Render(Picture picture, qreal dpr, bool greyed) {
  return Render(picture, DesignSize(picture), dpr, greyed);
}

QIcon NormalIcon(Picture picture) { return QIcon(new SvgEngine(SourcePath(picture), false)); }
QIcon GreyedIcon(Picture picture) { return QIcon(new SvgEngine(SourcePath(picture), true)); }

bool HasGroupIcon(int group) { return FindGroup(group) != nullptr; }

QIcon GroupIcon(int group) {
  const GroupSource* g = FindGroup(group);
  return g ? QIcon(new SvgEngine(PicturePath(g->file), false)) : QIcon();
}

QPixmap GroupPixmap(int group, int size, qreal dpr) {
  const GroupSource* g = FindGroup(group);
  return g ? RenderSvg(PicturePath(g->file), QSize(size, size), dpr, false) : QPixmap();
}

QIcon ProgramIcon() { return NormalIcon(Picture::Program); }

QPixmap ProgramPng(qreal dpr) {
  InitResources();
  // The PNG files are made from program.svg (see the README's development
  // notes); ratio 2 and above take the large one.
  QPixmap pixmap(dpr > 1.0 ? QStringLiteral(":/qv/pictures/program@2x.png")
                           : QStringLiteral(":/qv/pictures/program.png"));
  // Any ratio above 1 takes the large file at ratio 2 (1.25 too); otherwise the small file at
  // ratio 1.
  pixmap.setDevicePixelRatio(dpr > 1.0 ? 2.0 : 1.0);
  return pixmap;
}

QPixmap PlaceholderPicture(const QPalette& palette, qreal dpr) {
  // A ratio of 0, below 0 or NaN counts as 1.
  if (!(dpr > 0)) dpr = 1.0;
  const QSize logical = kPlaceholderSize;
  QImage image(QSize(qRound(logical.width() * dpr), qRound(logical.height() * dpr)),
               QImage::Format_ARGB32_Premultiplied);
  // With the ratio set on the image, all coordinates below are logical pixels.
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);

  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  const QColor text = palette.color(QPalette::Active, QPalette::Text);
  const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);
  // Every colour is a mix of palette colours, so the picture follows light and dark looks.
  const QColor soft = Mix(base, accent, 0.07);
  const QColor edge = Mix(base, accent, 0.55);
  const QColor hint = Mix(text, base, 0.35);

  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // The half-pixel offset puts the 1-pixel outline on the pixel grid so it stays sharp.
  const QRectF frame(0.5, 0.5, logical.width() - 1.0, logical.height() - 1.0);
  p.setPen(QPen(Mix(base, text, 0.25), 1));
  p.setBrush(soft);
  p.drawRoundedRect(frame, 6, 6);

  // The drop area: a dashed outline around the illustration and the words.
  QPen dashed(edge, 2, Qt::DashLine);
  dashed.setDashPattern({5, 4});
  p.setPen(dashed);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(frame.adjusted(12, 12, -12, -12), 10, 10);

  // Two file cards behind a big "+".
  const QPointF centre(logical.width() / 2.0, 78);
  DrawCard(p, centre + QPointF(-52, 4), -14, base, edge, Mix(accent, text, 0.15), true);
  DrawCard(p, centre + QPointF(52, 4), 14, base, edge, Mix(accent, text, 0.15), false);
  p.setPen(QPen(Mix(accent, text, 0.25), 1.5));
  p.setBrush(accent);
  // A circle of radius 30 with a plus 26 long each way, drawn with 7-pixel round caps.
  p.drawEllipse(centre, 30, 30);
  p.setPen(QPen(palette.color(QPalette::Active, QPalette::HighlightedText), 7, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre + QPointF(-13, 0), centre + QPointF(13, 0));
  p.drawLine(centre + QPointF(0, -13), centre + QPointF(0, 13));

  QFont heading = QApplication::font();
  heading.setPixelSize(17);
  heading.setBold(true);
  p.setFont(heading);
  p.setPen(text);
  p.drawText(QRectF(20, 124, logical.width() - 40, 30), Qt::AlignCenter,
             QStringLiteral("点击“添加”按钮或将文件拖到这里"));

  QFont small = QApplication::font();
  small.setPixelSize(13);
  p.setFont(small);
  p.setPen(hint);
  p.drawText(QRectF(20, 160, logical.width() - 40, 44), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
             QStringLiteral("然后在下方“常规设置”中选择输出格式和输出文件夹，\n再点击“开始”进行转换"));
  // Painting must end before the image is turned into a pixmap.
  p.end();

  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

}  // namespace pictures
