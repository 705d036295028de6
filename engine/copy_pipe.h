// A stream whose packets are taken over as they are (subtitles): times moved
// to the output's zero, packets outside the part to convert left out. Its
// slot is filled at once from the input stream, so it never holds up the
// header; its length does not count towards the conversion's.
#pragma once

#include "engine/stream_pipe.h"

class TCopyPipe final : public TStreamPipe {
 public:
  // Null, with a line in the log, when the output's format cannot hold the
  // stream.
  static std::unique_ptr<TStreamPipe> Make(TPipeHost& host, AVStream* stream, const char* kind,
                                           const std::string& language);

 private:
  TCopyPipe(TPipeHost& host, AVStream* stream, const char* kind, const std::string& language);
  bool Take(AVPacket* pkt) override;
};
