// The engine's real-time preview: a small window beside the main window that
// shows the picture being converted, while the options ask for it.
#pragma once

#include <QLabel>
#include <QWidget>

#include "app/video_surface.h"
#include "engine/ffmpeg_vcl.h"

namespace app {

class TLivePreview final : public QWidget {
  Q_OBJECT
 public:
  explicit TLivePreview(QWidget* owner);
  // Shows the picture of a running task, placed to the right of the owner.
  void ShowFrame(const TPreviewFrame& frame);
  // The batch is over: the window goes.
  void Finish();

 private:
  QWidget* owner_;
  TVideoSurface* surface_;
  QLabel* caption_;
};

}  // namespace app
