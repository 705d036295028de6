// The sound stream of a conversion: the chain that trims it, scales its
// volume, mends gaps and overlaps and resamples it to a rate, a channel
// layout and a sample format the encoder takes; the audio encoder, fed any
// number of samples (see TEncoder). A rate the encoder cannot take is
// replaced by the nearest it can, with a warning in the log. A sound format
// that changes on the way keeps the output as it began.
#pragma once

#include "engine/transcode_pipe.h"

class TAudioPipe final : public TTranscodePipe {
 public:
  TAudioPipe(TPipeHost& host, AVStream* stream) : TTranscodePipe(host, stream, "audio") {}
  ~TAudioPipe() override { av_channel_layout_uninit(&audio_.layout); }

 private:
  bool ConfigureFromDecoder() override;
  int64_t FrameDuration(const AVFrame* f, AVRational tb) const override;
  bool FollowFormat(AVFrame* f) override;
  bool OpenEncoder() override;
  bool Stamp(AVFrame* f, int64_t* endUs) override;

  // in.layout is borrowed for the call.
  bool Configure(const TAudioInput& in);
  // The encoder's sample rate, layout and formats, for the first set-up.
  void ChooseFormat(const TAudioInput& in, TAudioChain* c) const;

  TAudioInput audio_;  // what the graph was set up for (owns its layout)
};
