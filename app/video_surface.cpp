/*
 * ShowFrame copies a packed RGB888 frame into image_ and schedules a paint. paintEvent fills black
 * and draws image_ scaled to fit and centred. Clear empties it and repaints at once.
 */
#include "app/video_surface.h"

#include <QPainter>

namespace app {

TVideoSurface::TVideoSurface(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVideoSurface::ShowFrame(const TVideoFrame& frame) {
  if (frame.Width <= 0 || frame.Height <= 0 ||
      frame.Rgb.size() < static_cast<size_t>(frame.Width) * frame.Height * 3)
    return;
  // copy() detaches image_ from frame.Rgb, which this QImage constructor only wraps.
  image_ = QImage(frame.Rgb.data(), frame.Width, frame.Height, frame.Width * 3,
                  QImage::Format_RGB888)
               .copy();
  update();
}

void TVideoSurface::Clear() {
  image_ = QImage();
  repaint();
}

void TVideoSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (image_.isNull()) return;
  // A 640x360 frame on a 240x145 surface becomes 240x135, drawn 5 pixels down.
  QSize size = image_.size().scaled(this->size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, image_);
}

}  // namespace app
