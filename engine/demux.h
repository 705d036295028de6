// The reading end of a conversion: the input opened for reading, the streams
// it takes, the start offset, packets in file order.
#pragma once

#include <string>
#include <vector>

#include "engine/av_helpers.h"
#include "engine/cancel.h"
#include "engine/task.h"

class TDemuxer {
 public:
  // Opens the task's input, picks its streams and seeks to the start.
  // Worker thread. False with *error set.
  bool Open(const TTask& task, TRunControl& control, std::string* error);

  AVFormatContext* Context() const { return ic_.get(); }
  AVStream* Stream(int index) const { return index >= 0 ? ic_->streams[index] : nullptr; }
  int VideoStream() const { return video_; }
  int AudioStream() const { return audio_; }
  int SubtitleStream() const { return subtitle_; }

  // Input time (microseconds) that becomes time 0 of the output.
  int64_t ZeroUs() const { return zeroUs_; }
  // Where the part to convert begins, in output time (0 unless timestamps are
  // copied).
  int64_t TrimStartUs() const { return trimStartUs_; }
  // How much of the input is skipped (start offsets), microseconds.
  int64_t SkipUs() const { return skipUs_; }
  // Length of the input from the start offset on, microseconds; 0 unknown.
  int64_t RemainingUs() const;
  // The input's whole length, microseconds; 0 unknown.
  int64_t DurationUs() const;
  // True when the container's duration is only estimated from its bit rate.
  bool DurationEstimated() const;
  // The stream's frame rate as far as it can be told; {0, 1} when not.
  AVRational FrameRate(int index) const;

  // The next packet: 0; AVERROR_EOF at the end of the input, and also where
  // its data stops short of what its header announces or damaged data
  // cannot be read past; AVERROR_EXIT once stopped; another negative error
  // only when memory runs out. A damaged stretch that reading gets past is
  // skipped.
  int Read(AVPacket* pkt);
  // How far the input's data went (end of the furthest packet of any
  // stream), in output time.
  int64_t ReachedUs() const { return reachedUs_; }
  // Lines for the log about what reading skipped and where it stopped, since
  // the last call.
  std::vector<std::string> TakeNotes();

 private:
  // A read error: true when reading may go on past it.
  bool SkipDamage(int err);
  void Reached(const AVPacket* pkt);

  av::InputFormatPtr ic_;
  int video_ = -1, audio_ = -1, subtitle_ = -1;
  int64_t zeroUs_ = 0, trimStartUs_ = 0, skipUs_ = 0;
  int64_t reachedUs_ = 0;
  int readErrors_ = 0;
  int64_t lastErrorAt_ = -1;
  std::vector<std::string> notes_;
};
