// The writing end of a conversion. The output is written to a temporary file
// beside the output path (see temp_files.h) and moved into place only by
// Commit, after a complete trailer: a failed or stopped conversion leaves
// nothing under the output's name and never harms a file already there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/av_helpers.h"
#include "engine/cancel.h"
#include "engine/output_plan.h"

class TMuxer {
 public:
  ~TMuxer();  // discards the temporary file unless committed

  // Creates the container and its temporary file. Worker thread.
  bool Create(const TOutputPlan& plan, TRunControl& control, std::string* error);
  bool NeedsGlobalHeader() const;

  // Streams are declared in output order; each declared slot is filled with
  // its parameters once its encoder is open (or dropped). The header is
  // written when every slot is filled or dropped. A stream made from an
  // input stream (from) takes its language and title.
  int Declare(const AVStream* from = nullptr);
  // A cover picture of the input as a picture stream of the output: filled
  // at once, its one packet written right after the header.
  int DeclareCover(const AVStream* cover);
  // One more tag on a declared stream; several of one key are all kept.
  void AddTag(int slot, const std::string& key, const std::string& value);
  // The input's global tags under the plan's metadata, and its chapters
  // within the converted part (see keep::CopyChapters).
  void KeepTags(const AVDictionary* input);
  int KeepChapters(const AVFormatContext* input, int64_t zeroUs, int64_t startUs, int64_t lengthUs);
  void Fill(int slot, const AVCodecContext* encoder, const std::string& language);
  void FillCopy(int slot, const AVStream* input, const std::string& language);
  void Drop(int slot);
  bool AllSettled() const;
  bool HeaderWritten() const { return headerWritten_; }
  bool WriteHeader(std::string* error);

  // Writes a packet whose times are in timeBase. Before the header packets
  // wait in a queue. Negative on a write error (*error set).
  int Write(int slot, AVPacket* pkt, AVRational timeBase, std::string* error);
  size_t Queued() const { return queue_.size(); }

  // Trailer, flush and close; checks every write. Then Commit renames the
  // temporary file to the output path.
  bool Finish(std::string* error);
  bool Commit(std::string* error);
  void Discard();

  int64_t BytesWritten() const;

 private:
  struct Slot {
    enum State { Waiting, Filled, Dropped } state = Waiting;
    std::shared_ptr<AVCodecParameters> params;  // until the header is written
    AVRational timeBase{0, 1};
    AVRational frameRate{0, 1};
    AVDictionary* metadata = nullptr;           // handed to the stream
    std::vector<std::pair<AVPacketSideDataType, std::vector<uint8_t>>> sideData;  // the encoder's, e.g. its VBV buffer
    int disposition = 0;
    av::PacketPtr picture;                      // a cover's one packet
    AVStream* stream = nullptr;                 // once the header is written
  };
  struct Pending {
    int slot;
    av::PacketPtr pkt;
    AVRational timeBase;
  };
  Slot& Settle(int slot, const AVCodecParameters* par, AVRational timeBase, const std::string& language);
  int WriteNow(int slot, AVPacket* pkt, AVRational timeBase, std::string* error);
  std::string WriteError(int err) const;

  AVFormatContext* oc_ = nullptr;
  const TOutputPlan* plan_ = nullptr;
  std::vector<Slot> slots_;
  std::vector<Pending> queue_;
  std::string temp_;
  bool headerWritten_ = false;
  bool finished_ = false;
  bool committed_ = false;
  int64_t finalSize_ = 0;
};
