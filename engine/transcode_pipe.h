// A stream that is converted: decoded, filtered and encoded, in the order of
// FFmpeg's transcode example. This class carries what every converted kind
// shares: the decoder's send/receive loop and its damage count, the frames'
// times, the filter graph set up anew when the input's format changes on the
// way, the encoder opened from the graph's first output, and the draining of
// each stage at the end. A kind (video_pipe.h, audio_pipe.h) adds its filter
// chain, its encoder and how its frames are timed.
//
// Times: frames leave the decoder in the input stream's time base, moved so
// that the input's zero (see TDemuxer::ZeroUs) is 0; the kind stamps them in
// the encoder's time base.
#pragma once

#include <cstdint>

#include "engine/decode.h"
#include "engine/encode.h"
#include "engine/filter_graph.h"
#include "engine/stream_pipe.h"

class TTranscodePipe : public TStreamPipe {
 public:
  using TStreamPipe::TStreamPipe;

  bool Open() override;
  bool EndDecoding() override;
  bool EndFiltering() override { return Dropped() || DrainGraph(); }
  bool EndEncoding() override;
  bool Waiting() const override { return !encoder_.IsOpen() && !Dropped(); }
  std::optional<int64_t> LengthUs() const override;
  int64_t ReachedUs() const override;
  int64_t Encoded() const override { return encoded_; }
  void NoteDamage() override;

 protected:
  // Sets the graph up from what the decoder announces, when it announces
  // enough; otherwise the first decoded frame does.
  virtual bool ConfigureFromDecoder() = 0;
  // A decoded frame's length in tb when its packet does not tell it.
  virtual int64_t FrameDuration(const AVFrame* f, AVRational tb) const = 0;
  // Sets the graph up anew when the frame differs from what it was set up for.
  virtual bool FollowFormat(AVFrame* f) = 0;
  // Opens the encoder for the graph's output, logs it and fills the slot.
  virtual bool OpenEncoder() = 0;
  // Stamps a filtered frame in the encoder's time; *endUs: the end of the
  // frame in output time. False leaves the frame out.
  virtual bool Stamp(AVFrame* f, int64_t* endUs) = 0;

  // Frames before the start offset and after the length are cut off exactly.
  void SetTrim(int64_t& start, int64_t& end) const;
  // Encodes what the graph still holds and lets it be set up anew.
  bool DrainGraph();
  bool Take(AVPacket* pkt) override { return Decode(pkt); }

  TDecoder decoder_;
  TFilterGraph graph_;
  TEncoder encoder_;
  // To the encoder: video the last picture's time, audio the samples' end.
  int64_t lastPts_ = INT64_MIN;

 private:
  // Sends a packet (nullptr: the end) and handles every frame it gives.
  bool Decode(const AVPacket* pkt);
  void CountDamage(int err);
  bool Decoded(AVFrame* f);
  void SetTime(AVFrame* f);
  bool Pull();
  bool Encode(AVFrame* f);

  bool inputClosed_ = false;         // the graph wants no more frames
  int64_t nextPts_ = AV_NOPTS_VALUE;  // decoded frames without time stamps follow on
  int64_t inputEndUs_ = 0;           // end of the last decoded frame, output time
  int decodeErrors_ = 0;
  int64_t encoded_ = 0;
  av::FramePtr frame_ = av::MakeFrame();
  av::FramePtr filtered_ = av::MakeFrame();
};
