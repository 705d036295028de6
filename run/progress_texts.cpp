/*
 * Turns an engine progress report into the text of the queue's progress columns: the percentage,
 * frames per second, position and size.
 */
#include "run/progress_texts.h"

#include "queue/texts.h"

namespace run {

ProgressCells ProgressCellsOf(const TProgressInfo& info) {
  ProgressCells c;
  c.percent = info.TotalDuration > 0
                  ? std::to_string(info.CurrentDuration * 100 / info.TotalDuration) + "%"
                  : "N/A";
  if (info.FPS > 0) c.fps = std::to_string(info.FPS);
  c.position = queue::SecToDate(info.CurrentDuration / 1000000);
  c.size = queue::SizeText(info.CurrentSize);
  return c;
}

}  // namespace run
