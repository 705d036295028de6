// Turning the queue into the engine's tasks at the start of a batch.
#pragma once

#include <string>
#include <vector>

#include "engine/ffmpeg_vcl.h"
#include "queue/queue.h"

namespace run {

struct Rebuild {
  // The queue position of each engine task: task i is entry rowOfTask[i].
  std::vector<int> rowOfTask;
  // The row of a reported task, or -1 for an index outside this run.
  int RowOf(int task) const {
    return task >= 0 && task < static_cast<int>(rowOfTask.size()) ? rowOfTask[task] : -1;
  }
  // Entries the engine refused as a task (their input could not be opened),
  // with the engine's text. They are not converted and are reported apart.
  struct Refused {
    int row;
    std::string error;
  };
  std::vector<Refused> refused;

  // Two entries exchanged places (moved up or down, which a running batch
  // allows): their tasks go on reporting on them.
  void RowsSwapped(int a, int b);
};

// Empties the engine's task list and adds one task per entry in list order:
// the input record takes the input path from the row, the output record is
// refreshed from the row's columns, and a copy of it without the pair mark
// goes to the engine with the output path folder + "/" + the output column.
// An output the engine refuses leaves a task without output, which fails
// with the engine's text when it runs.
Rebuild RebuildTasks(queue::Queue& q, TFFmpegVCL& engine, const std::string& outputFolder);

}  // namespace run
