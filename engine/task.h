// One conversion task: an input and its output, with the copies of the
// caller's records the task owns from the moment they are handed over.
#pragma once

#include <string>

#include "engine/input_reuse.h"
#include "engine/media_input.h"
#include "engine/options.h"
#include "engine/output_plan.h"
#include "engine/stream_info.h"

struct TTask {
  TInputOptions input;
  std::string inputPath;
  TFileStreamInfo inputInfo;  // as found when the task was added
  std::string inputInfoText;
  // The input as the check left it, for the worker that runs the task (its
  // demuxer takes it), or for the task rebuilt for the same file. The main
  // thread leaves a task alone while it runs.
  mutable media::TAnalysedInput analysed;

  bool hasOutput = false;     // false until SetOutputFile succeeds
  TOutputOptions output;
  TOutputPlan plan;
};

// How the task's input is opened: its path, forced format and extra demuxer
// options (kept in *options, which must outlive the request). False with
// *error set when the extra options are not "name=value" lines.
bool InputRequest(const TTask& task, av::Dict* options, media::OpenRequest* request, std::string* error);

// Opens the input to check it and learn its streams (the task's input
// record and path must be set), from candidate when that is an analysed
// input of the same unchanged file. The task keeps the analysed input. False
// with *error set to FFmpeg's text.
bool OpenTaskInput(TTask& task, media::TAnalysedInput candidate, std::string* error);

// Checks the output and stores it with its plan. On failure the task keeps
// no output. False with *error set.
bool SetTaskOutput(TTask& task, const std::string& path, const TOutputOptions& options, std::string* error);
