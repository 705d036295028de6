// One conversion, from the task's input to its output, on the calling worker
// thread: read, decode, filter, encode, write, in the order of FFmpeg's
// transcode example, then drain every stage in turn and move the finished
// file into place. Each output stream is made by a pipe of its kind
// (stream_pipe.h); the conversion drives them.
#pragma once

#include <functional>
#include <string>

#include "engine/cancel.h"
#include "engine/reports.h"
#include "engine/task.h"

// What the engine gives a running conversion. The functions are called on
// the worker thread.
struct TConversionHost {
  int taskIndex = 0;
  TRunControl* control = nullptr;
  int codecThreads = 0;  // per decoder, encoder and filter graph; 0 = as many as cores
  std::function<int()> progressIntervalMs;
  std::function<void(const TProgressInfo&)> progress;
  std::function<bool()> previewWanted;
  std::function<void(TPreviewFrame&&)> preview;
};

enum class TOutcome { Finished, Stopped, Failed };

struct TConversionResult {
  TOutcome outcome = TOutcome::Failed;
  std::string message;  // the failure's text
};

TConversionResult RunConversion(const TTask& task, const TConversionHost& host);
// The same, to the output path given instead of the task's own (an output
// renamed after the batch began).
TConversionResult RunConversion(const TTask& task, const std::string& outputPath, const TConversionHost& host);
