// The encoder of one output stream. Audio is cut into the encoder's frame
// size here (an audio FIFO), so that the filter graph may deliver any size.
#pragma once

#include <functional>
#include <string>

#include "engine/av_helpers.h"
#include "engine/filter_graph.h"
#include "engine/output_plan.h"

class TEncoder {
 public:
  // Receives each packet ready for the muxer; a negative return stops encoding.
  using PacketSink = std::function<int(AVPacket*)>;

  // Opens the encoder for what the graph's sink delivers. rate: the output
  // frame rate (the encoder's time base is its inverse).
  bool OpenVideo(const TVideoPlan& plan, const TFilterGraph& graph, AVRational rate, int threads,
                 bool globalHeader, std::string* error);
  // A bit rate the encoder refuses for its sample rate and channels is
  // replaced by the nearest it takes (reported in *note).
  bool OpenAudio(const TAudioPlan& plan, const TFilterGraph& graph, int threads, bool globalHeader,
                 std::string* error, std::string* note);

  bool IsOpen() const { return ctx_ != nullptr; }
  AVCodecContext* Context() const { return ctx_.get(); }

  // Encodes one frame (its data is not kept). Video pts are in the encoder's
  // time base; audio pts in 1/sample rate, any number of samples.
  int Encode(AVFrame* frame, const PacketSink& sink);
  // The end of the stream: what is buffered, then the encoder's delay.
  int Flush(const PacketSink& sink);

 private:
  int SendAndDrain(AVFrame* frame, const PacketSink& sink);
  int SendChunk(int samples, const PacketSink& sink);
  int ApplyOptions(const av::OptionList& options, std::string* error);

  av::CodecContextPtr ctx_;
  av::AudioFifoPtr fifo_;
  int64_t nextPts_ = AV_NOPTS_VALUE;
  av::PacketPtr packet_ = av::MakePacket();
};
