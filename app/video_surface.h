// A black surface that shows the pictures it is handed, scaled to fit with
// the aspect kept and centred: the preview pane's Panel6 and the engine's
// real-time preview.
#pragma once

#include <QImage>
#include <QWidget>

#include "engine/video_frame.h"

namespace app {

class TVideoSurface final : public QWidget {
  Q_OBJECT
 public:
  explicit TVideoSurface(QWidget* parent = nullptr);
  void ShowFrame(const TVideoFrame& frame);
  void Clear();
  bool HasPicture() const { return !image_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace app
