/*
 * Turns the queue into engine tasks for one batch. It also records each task's row, so later
 * reports find their entry, and moving rows keeps that map right.
 */
#include "run/task_rebuild.h"

#include <algorithm>

#include "queue/entry_fields.h"
#include "queue/output_name.h"
#include "run/progress_texts.h"

namespace run {

int Rebuild::TaskOf(int row) const {
  const auto it = std::find(rowOfTask.begin(), rowOfTask.end(), row);
  // Linear search; -1 when the row has no task in this run.
  return it == rowOfTask.end() ? -1 : static_cast<int>(it - rowOfTask.begin());
}

void Rebuild::RowsSwapped(int a, int b) {
  const auto other = [a, b](int row) { return row == a ? b : row == b ? a : row; };
  for (int& row : rowOfTask) row = other(row);
  for (Refused& r : refused) r.row = other(r.row);
}

Rebuild RebuildTasks(queue::Queue& q, TFFmpegVCL& engine, const queue::OutputNaming& naming,
                     queue::ClashRule rule) {
  Rebuild result;
  // A name clash returns before the engine's tasks are cleared.
  if ((result.clash = queue::SettleOutputNames(q, naming, rule))) return result;
  engine.ClearTasks();
  for (int i = 0; i < q.Count(); ++i) {
    for (int c : kProgressColumns) q.SetCell(i, c, "");
    const queue::Row& row = q.RowAt(i);
    const std::string output = queue::JoinPath(naming.folder, row[queue::colOutputFile]);
    q.IO1[i].FileName = row[queue::colInputFile];
    // The pair mark in AudioLanguage is kept aside, because the fresh output record would replace
    // it.
    const std::string mark = q.OO1[i].AudioLanguage;
    q.OO1[i] = queue::OutputRecordOfRow(row);
    q.OO1[i].FileName = output;
    TOutputOptions out = q.OO1[i];
    q.OO1[i].AudioLanguage = mark;  // the pair mark is the queue's, not a language
    TInputOptions in = q.IO1[i];
    int task = engine.AddTask(in.FileName, in);
    if (task >= 0 && !engine.SetOutputFile(task, output, out)) {
      result.refused.push_back({i, engine.LastErrMsg()});
      // The task is removed once its output is refused; the row then gets no entry in rowOfTask,
      // like a refused input.
      engine.RemoveTask(task);
      task = -1;
    } else if (task < 0) {
      result.refused.push_back({i, engine.LastErrMsg()});
    }
    if (task < 0) {
      q.SetCell(i, queue::colProgress, kFailedProgress);
      continue;
    }
    result.rowOfTask.push_back(i);
  }
  return result;
}

}  // namespace run
