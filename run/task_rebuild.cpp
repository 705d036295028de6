#include "run/task_rebuild.h"

#include "queue/output_name.h"
#include "queue/records.h"

namespace run {

void Rebuild::RowsSwapped(int a, int b) {
  const auto other = [a, b](int row) { return row == a ? b : row == b ? a : row; };
  for (int& row : rowOfTask) row = other(row);
  for (Refused& r : refused) r.row = other(r.row);
}

Rebuild RebuildTasks(queue::Queue& q, TFFmpegVCL& engine, const std::string& outputFolder) {
  Rebuild result;
  engine.ClearTasks();
  for (int i = 0; i < q.Count(); ++i) {
    const queue::Row& row = q.RowAt(i);
    q.IO1[i].FileName = row[queue::colInputFile];
    queue::RebuildOutputOptions(row, q.OO1[i]);
    TOutputOptions out = q.OO1[i];
    out.AudioLanguage.clear();  // the pair mark is the queue's, not a language
    TInputOptions in = q.IO1[i];
    const int task = engine.AddTask(in.FileName, in);
    if (task < 0) {
      result.refused.push_back({i, engine.LastErrMsg()});
      continue;
    }
    result.rowOfTask.push_back(i);
    engine.SetOutputFile(task, queue::JoinPath(outputFolder, row[queue::colOutputFile]), out);
  }
  return result;
}

}  // namespace run
