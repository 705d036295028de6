/*
 * A tool window holding a video surface and a caption. ShowFrame hands each frame to the surface
 * and updates the caption. Only when the window is hidden does it place the window beside its
 * owner's right edge and show it. Finish hides the window and clears the surface.
 */
#include "app/live_preview.h"

#include <QScreen>
#include <QVBoxLayout>

namespace app {

TLivePreview::TLivePreview(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint), owner_(owner) {
  setObjectName("LivePreview");
  setWindowTitle("实时视频预览");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  surface_ = new TVideoSurface(this);
  surface_->setMinimumSize(320, 180);
  caption_ = new QLabel(this);
  layout->addWidget(surface_, 1);
  layout->addWidget(caption_);
  resize(332, 222);
}

void TLivePreview::ShowFrame(const TPreviewFrame& frame) {
  TVideoFrame picture{frame.Width, frame.Height, frame.Rgb};
  surface_->ShowFrame(picture);
  // TaskIndex counts from zero; the caption counts from one.
  caption_->setText(QString("正在转换第 %1 个文件（%2×%3）")
                        .arg(frame.TaskIndex + 1)
                        .arg(frame.Width)
                        .arg(frame.Height));
  if (!isVisible()) {
    QPoint at = owner_->frameGeometry().topRight() + QPoint(8, 0);
    if (const QScreen* screen = owner_->screen()) {
      const QRect area = screen->availableGeometry();
      // Keeps the window inside the owner's screen. With the owner's right edge at 1900 on an area
      // whose right is 1919, x would be 1908, and 1908 + 332 > 1919, so x becomes 1587.
      if (at.x() + width() > area.right()) at.setX(area.right() - width());
    }
    move(at);
    show();
  }
}

void TLivePreview::Finish() {
  hide();
  surface_->Clear();
}

}  // namespace app
