// Turning the queue into the engine's tasks at the start of a batch.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ffmpeg_vcl.h"
#include "queue/entry_names.h"
#include "queue/queue.h"

namespace run {

struct Rebuild {
  // The queue position of each engine task: task i is entry rowOfTask[i].
  std::vector<int> rowOfTask;
  // The row of a reported task, or -1 for an index outside this run.
  int RowOf(int task) const {
    return task >= 0 && task < static_cast<int>(rowOfTask.size()) ? rowOfTask[task] : -1;
  }
  // The task of an entry in this run, or -1.
  int TaskOf(int row) const;
  // Entries the engine refused (their input could not be opened, or their
  // output was refused), with the engine's text. They are not converted.
  struct Refused {
    int row;
    std::string error;
  };
  std::vector<Refused> refused;
  // Set when the batch was refused over two entries' names: no task exists.
  std::optional<queue::NameClash> clash;

  // Two entries exchanged places (moved up or down, which a running batch
  // allows): their tasks go on reporting on them.
  void RowsSwapped(int a, int b);
};

// Settles the entries' output names (queue/entry_names.h; a refused batch
// stops here, changing nothing), clears every entry's progress columns, then
// empties the engine's task list and adds one task per entry in list order.
// The input record takes the input path from the row; the output record is
// built afresh from the engine's initial record and the row (nothing of the
// add or of an earlier format survives), kept in the entry's pair, and a copy
// without the pair mark goes to the engine with the path folder + "/" + the
// output column. An entry whose input or output the engine refuses is listed
// in refused, has no task, and shows "失败" as its progress.
Rebuild RebuildTasks(queue::Queue& q, TFFmpegVCL& engine, const queue::OutputNaming& naming,
                     queue::ClashRule rule);

}  // namespace run
