// The conversion engine: a list of tasks (one input, one output each) that
// Start runs on worker threads, reporting through the host's dispatcher.
//
// Threads: every method is called on the host's main thread (the thread of
// the dispatcher). OnProgress, OnTerminate and OnPreviewFrame run on that
// thread too, through the dispatcher: progress by Send (the worker waits,
// unless TriggerEventInMainThread is off), task ends and pictures by Post
// (never blocking a worker). Every task's end is reported once, then the end
// of the batch (TaskIndex -1) once, after all of them.
//
// Outputs are written to a temporary file beside the output path and moved
// into place only when complete: a failed or stopped task leaves nothing
// under the output's name and never harms a file already there.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/dispatcher.h"
#include "engine/options.h"
#include "engine/reports.h"
#include "engine/thread_priority.h"

// Raised by an operation refused in the engine's current state, e.g.
// "Cannot ClearTasks while working.".
class EEngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TFFProbe;

class TFFmpegVCL {
 public:
  explicit TFFmpegVCL(TDispatcher& dispatcher);
  // Stops the batch (waiting) without reporting to the handlers.
  ~TFFmpegVCL();
  TFFmpegVCL(const TFFmpegVCL&) = delete;
  TFFmpegVCL& operator=(const TFFmpegVCL&) = delete;

  // The FFmpeg libraries are linked in (the folder is not used); loading
  // checks that they answer with the versions the engine was built for, and
  // logs a warning for each encoder or container of the catalogue that this
  // build lacks (only the formats that need it fail, at SetOutputFile).
  // False with LastErrMsg on failure.
  bool AVLibLoaded() const;
  bool LoadAVLib(const std::string& folder);
  const std::string& LastErrMsg() const;

  // The engine's own probe, for checking a file before adding it.
  TFFProbe& Probe();

  // Opens the input and adds a task for it. Returns the task index (>= 0),
  // or -1 with LastErrMsg set. Fills options.FileName when it is empty.
  // Throws EEngineError while working.
  int AddTask(const std::string& fileName, TInputOptions& options);
  // Checks the output record against the task's input (container, encoders,
  // frame size, rate and aspect texts, presets, options, the output path not
  // being the input) and stores a copy of it. False with LastErrMsg set when
  // the output is refused ("Incorrect frame size", the preset-not-found and
  // invalid-option texts, ...); the task then has no output and fails with
  // "At least one output file must be specified" when it runs.
  // Fills options.FileName when it is empty. Throws EEngineError while working.
  bool SetOutputFile(int taskIndex, const std::string& fileName, TOutputOptions& options);
  // Gives a task's output another path, keeping its record; checked as
  // SetOutputFile checks a path. Also while working, for a task that has not
  // started yet: it starts with the new path. False with LastErrMsg when the
  // task has no output, has started or ended, or the path is refused.
  bool RenameOutput(int taskIndex, const std::string& fileName);
  // Removes the task; later tasks move down one index. An index that names no
  // task changes nothing and returns false. Throws EEngineError while working.
  bool RemoveTask(int taskIndex);
  // Throws EEngineError while working.
  void ClearTasks();
  int TaskCount() const;
  // FileInfoText of the task's first input; empty for an unknown index.
  std::string FileInfoText(int taskIndex) const;

  // Runs the tasks in index order, at most count (clamped to 1..19) at once,
  // each on a worker thread of its own. Returns at once; with no task the
  // end-of-batch report follows at once. Throws EEngineError while working.
  void Start(int count);
  void Pause();
  void Resume();
  // Breaks the running tasks off (resuming suspended ones first) and ends the
  // waiting ones without running them; each is reported, then the end of the
  // batch. With wait, returns once every task has ended and the end of the
  // batch has been handed to the dispatcher (so ClearTasks may follow at
  // once), serving the dispatcher's Send calls meanwhile. Called from inside
  // a sent call (a sent OnProgress, whose worker waits for the handler) it
  // does not wait.
  void Stop(bool wait);
  // True from Start until the end-of-batch report is handed to the
  // dispatcher: its handler already sees false and may clear the tasks.
  bool Working() const;
  bool Paused() const;

  // Worker threads started afterwards run at it: idle = SCHED_IDLE, lowest =
  // nice 19, lower = nice 10, normal = as the process. Codec threads follow
  // their worker; the codecs of the tasks running at once share the cores.
  TThreadPriority ThreadPriority() const;
  void SetThreadPriority(TThreadPriority priority);

  // Real-time preview: when on, running tasks offer their latest converted
  // picture (at the output's size) through OnPreviewFrame, at most four a
  // second per task and one on its way at a time. Off: no cost.
  bool Preview() const;
  void SetPreview(bool on);

  int ProgressInterval() const;  // milliseconds, default 500
  void SetProgressInterval(int ms);
  // On (default): a progress report is handed to the main thread and the
  // worker waits until it has been handled. Off: reports are posted.
  bool TriggerEventInMainThread() const;
  void SetTriggerEventInMainThread(bool on);

  std::function<void(const TProgressInfo&)> OnProgress;
  std::function<void(const TTerminateInfo&)> OnTerminate;
  std::function<void(const TPreviewFrame&)> OnPreviewFrame;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};
