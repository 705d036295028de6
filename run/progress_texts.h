// The queue's progress columns from an engine progress report.
#pragma once

#include <optional>
#include <string>

#include "engine/ffmpeg_vcl.h"
#include "queue/queue.h"

namespace run {

using queue::kProgressColumns;
// "转换进度" of an entry whose conversion failed or was refused.
inline constexpr const char* kFailedProgress = "失败";

struct ProgressCells {
  std::string percent;             // "37%", or "N/A" when the length is unknown
  std::optional<std::string> fps;  // absent when the report has none
  std::string position;            // "00:01:05"
  std::string size;                // "3.21MB"
};

ProgressCells ProgressCellsOf(const TProgressInfo& info);

}  // namespace run
