// One stream of a conversion's output and the work that makes it from its
// input stream: a pipe per stream kind (video_pipe.h, audio_pipe.h, and
// copy_pipe.h for packets taken over as they are). The conversion reads the
// input, hands each packet to the pipe of its stream and ends every pipe in
// turn; what differs between kinds (the encoder, the filter chain, the log
// line, the picture preview, the checks on written packets) stays in the
// kind's own class. A new stream kind is one more class of this interface.
//
// Pipes live and work on the conversion's worker thread. They write through
// their host, which holds the muxer, the progress meter, the log, the pause
// and the first failure's text (the first failure wins; later ones are not
// recorded).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/av_helpers.h"
#include "engine/conversion.h"
#include "engine/logger.h"

class TDemuxer;
class TMuxer;
class TProgressMeter;
struct TOutputPlan;

// What a conversion gives its pipes.
class TPipeHost {
 public:
  virtual const TOutputPlan& Plan() const = 0;
  virtual const TDemuxer& Input() const = 0;
  virtual TMuxer& Output() = 0;
  virtual const TConversionHost& Engine() const = 0;
  // Only once the pipes are open.
  virtual TProgressMeter& Meter() = 0;
  // A line of the task's log.
  virtual void Note(TLogLevel level, const std::string& text) = 0;
  // Keeps text unless a failure came first; always false.
  virtual bool Fail(std::string text) = 0;
  // Where the stages put the first failure's text.
  virtual std::string* Error() = 0;
  // Waits while the batch is paused; false once stopped.
  virtual bool Hold() = 0;
  // Hands a packet (times in timeBase) to the muxer's slot; negative on a
  // failure. Called only after Hold.
  virtual int Write(int slot, AVPacket* pkt, AVRational timeBase) = 0;
  // A slot was filled: the header is written once every slot is settled.
  virtual bool Settled() = 0;

 protected:
  ~TPipeHost() = default;
};

class TStreamPipe {
 public:
  // Declares the stream's slot in the output (slots are in the order the
  // pipes are made). kind names the stream in log lines ("video").
  TStreamPipe(TPipeHost& host, AVStream* stream, const char* kind);
  virtual ~TStreamPipe() = default;
  TStreamPipe(const TStreamPipe&) = delete;
  TStreamPipe& operator=(const TStreamPipe&) = delete;

  const char* Kind() const { return kind_; }
  int Slot() const { return slot_; }

  // Sets up what converts, once every stream is declared.
  virtual bool Open() { return true; }
  // A packet of the input stream (its data may be taken). A packet past the
  // part to convert ends the pipe's reading instead.
  bool Packet(AVPacket* pkt);
  // Read as far as needed, or given up.
  bool Done() const { return readDone_ || dropped_; }

  // The end of the input, taken for every pipe in turn: the decoder, then
  // the filters, then (once the header is written) the encoder.
  virtual bool EndDecoding() { return true; }
  virtual bool EndFiltering() { return true; }
  virtual bool EndEncoding() { return true; }

  // True while the stream still waits to know its output format (its slot
  // unfilled); GiveUp then leaves it out of the output.
  virtual bool Waiting() const { return false; }
  void GiveUp();

  // The stream's length as its input tells it (microseconds), none when it
  // does not; 0 for a stream whose length does not count.
  virtual std::optional<int64_t> LengthUs() const { return 0; }
  // How far its decoded input went, in output time; INT64_MIN when it does
  // not count.
  virtual int64_t ReachedUs() const { return INT64_MIN; }
  // Frames given to the encoder.
  virtual int64_t Encoded() const { return 0; }
  // The log's summary of the damage met, at the end.
  virtual void NoteDamage() {}

 protected:
  // A packet within the part to convert.
  virtual bool Take(AVPacket* pkt) = 0;
  // A packet about to be written; negative (with a failure recorded) when
  // the output cannot take it.
  virtual int Check(const AVPacket*) { return 0; }
  // Writes a packet of this stream once the pause is over.
  int Write(AVPacket* pkt, AVRational timeBase);
  bool FailAv(const std::string& what, int err);
  void MarkReadDone() { readDone_ = true; }
  bool Dropped() const { return dropped_; }

  TPipeHost& host_;
  AVStream* const stream_;  // the input stream

 private:
  const char* kind_;
  int slot_;
  bool readDone_ = false;  // the input is read past the part to convert
  bool dropped_ = false;   // given up: never delivered a frame in time
};
