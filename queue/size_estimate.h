// The size an entry's output will have, estimated before it converts: the
// input's duration times the bit rates the entry's row gives (video only when
// the input has a picture and the format keeps it, audio only when the input
// has sound), plus what the format adds beyond them (catalogue/output_sizes.h).
//
// An entry has no estimate when its input's length is unknown, or when its
// format fixes no rate for a stream it writes: a video in the encoder's
// constant-quality mode, or left to the encoder's own default. Lossless and
// loosely followed (VBR) sound give an estimate marked rough. Plain C++.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "queue/queue.h"

namespace queue {

struct SizeEstimate {
  int64_t bytes = 0;
  bool rough = false;
};

std::optional<SizeEstimate> EstimateOutputSize(const Row& row, const SourceFacts& facts);

// "≈12.34MB" (the size text with a mark); a rough one "≈12.3MB", to a
// tenth of a megabyte only, so that it claims no precision it lacks.
std::string EstimateText(const SizeEstimate& e);

// The queue's total: the estimates added up, and how many entries had none.
struct QueueEstimate {
  int64_t bytes = 0;
  int without = 0;
  bool rough = false;
};
QueueEstimate EstimateQueue(const Queue& q);

}  // namespace queue
