// Running the engine in tests: a main thread served by a TQueueDispatcher,
// the reports collected in order, records built as the queue builds them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "catalogue/choice_lists.h"
#include "engine/ffmpeg_vcl.h"
#include "engine/options.h"

namespace harness {

// The output record of a catalogue format with its default choices, except
// for the lists given in `choices` (kind -> shown text), built the way the
// queue builds a new entry's record.
TOutputOptions CatalogueRecord(int formatCode, const std::map<catalogue::ChoiceKind, std::string>& choices = {});
// The output file extension of a catalogue format (".mp3").
std::string OutputExt(int formatCode);
// Every format code of the catalogue, in catalogue order.
std::vector<int> FormatCodes();
bool IsAudioFormat(int formatCode);

// One report of a batch, in the order the host received them.
struct Report {
  enum Kind { Progress, End } kind;
  TProgressInfo progress;
  TTerminateInfo end;
};

class Engine {
 public:
  Engine();
  ~Engine();

  TQueueDispatcher dispatcher;
  TFFmpegVCL engine{dispatcher};
  std::vector<Report> reports;
  std::vector<TPreviewFrame> previews;
  int batchEnds = 0;

  // AddTask and SetOutputFile; the task index, or -1 with the error kept.
  int Add(const std::string& input, const std::string& output, TOutputOptions record,
          TInputOptions in = InitInputOptions());
  std::string error;

  // Starts and serves the dispatcher until the end-of-batch report (or the
  // generous safety bound, which fails the test).
  bool Run(int count);
  bool WaitForBatchEnd();

  // The task-end reports of the tasks (not the batch), in arrival order.
  std::vector<TTerminateInfo> Ends() const;
  // The end report of one task; fails the test when there is none.
  TTerminateInfo EndOf(int task) const;
};

// Converts input to output with the record in a batch of its own.
struct Converted {
  bool added = false;     // AddTask and SetOutputFile took it
  std::string refusal;    // their error when not
  TTerminateInfo end;
  std::vector<TProgressInfo> progress;
  std::vector<std::string> log;  // the engine log's lines (FFmpeg's and the engine's own)
  bool Logged(const std::string& part) const;
};
Converted Convert(const std::string& input, const std::string& output, const TOutputOptions& record,
                  const TInputOptions& in = InitInputOptions());

// Lists the files of a folder (names only, hidden ones included).
std::vector<std::string> FilesIn(const std::string& dir);

}  // namespace harness
