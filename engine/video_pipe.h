// The picture stream of a conversion: the chain that stands the picture
// upright, crops it, runs the caller's filters, scales it to a size the
// encoder takes and (at a constant rate) makes the output's frame rate; the
// video encoder; a picture now and then for the host's preview; and the
// container's limit on one picture's size. Rates and sizes the encoder
// cannot take are replaced by the nearest it can, with a warning in the log.
// A picture format that changes on the way keeps the output as it began.
#pragma once

#include "engine/preview.h"
#include "engine/transcode_pipe.h"

class TVideoPipe final : public TTranscodePipe {
 public:
  TVideoPipe(TPipeHost& host, AVStream* stream) : TTranscodePipe(host, stream, "video") {}

 private:
  bool ConfigureFromDecoder() override;
  int64_t FrameDuration(const AVFrame* f, AVRational tb) const override;
  bool FollowFormat(AVFrame* f) override;
  bool OpenEncoder() override;
  bool Stamp(AVFrame* f, int64_t* endUs) override;
  int Check(const AVPacket* pkt) override;

  bool Configure(const TVideoInput& in);
  // The encoder's frame rate and picture size, for the first set-up.
  void ChooseRate();
  void ChooseSize(const TVideoInput& in, TVideoChain* c) const;
  void OfferPreview(const AVFrame* f);

  AVRational rate_{0, 1};     // the output's frame rate
  bool constantRate_ = true;  // the fps filter makes the rate
  TVideoInput video_;         // what the graph was set up for
  TPreviewGrabber preview_;
};
