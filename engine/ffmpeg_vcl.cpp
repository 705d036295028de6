#include "engine/ffmpeg_vcl.h"

#include <csignal>
#include <deque>
#include <functional>
#include <thread>

#include "engine/encoder_tuning.h"
#include "engine/input_reuse.h"
#include "engine/logger.h"
#include "engine/messages.h"
#include "engine/output_plan.h"
#include "engine/probe.h"
#include "engine/scheduler.h"
#include "engine/task.h"
#include "engine/temp_files.h"

namespace {

// What posted and sent reports need of the engine. Main thread only: the
// reports run there, and so do the engine's methods, the destructor included.
struct Shared {
  TFFmpegVCL* owner = nullptr;  // null once the engine is gone
};

// The encoders and containers the format catalogue names (and the disc
// targets and containers pick by default).
constexpr const char* kCatalogueEncoders[] = {
    "mpeg4", "libxvid", "libx264", "mpeg1video", "mpeg2video", "msmpeg4", "wmv2", "rv20", "libmp3lame",
    "aac", "libvorbis", "libopencore_amrnb", "wmav2", "ac3", "flac", "mp2", "pcm_s16le", "pcm_s16be",
    "libx265", "libsvtav1", "libvpx-vp9", "libopus", "alac"};
constexpr const char* kCatalogueMuxers[] = {"avi", "mp4", "mov", "matroska", "mpeg", "vcd", "svcd", "dvd",
                                            "asf", "3gp", "rm", "mp3", "wav", "adts", "ipod", "ogg",
                                            "ac3", "aiff", "mp2", "flac", "amr"};


}  // namespace

struct TFFmpegVCL::Impl {
  explicit Impl(TDispatcher& d) : dispatcher(d), shared(std::make_shared<Shared>()) {}

  void CheckIdle(const char* operation) const {
    if (Working()) throw EEngineError(msg::CannotWhileWorking(operation));
  }
  bool Working() const {
    std::lock_guard lock(mutex);
    return working;
  }
  TTask* Task(int index) {
    return index >= 0 && index < static_cast<int>(tasks.size()) ? tasks[index].get() : nullptr;
  }
  // Joins a batch that has ended (its coordinator is returning).
  void ReleaseBatch() {
    if (batch) {
      batch->Join();
      batch.reset();
    }
  }
  void Start(int count);
  TConversionHost Host(int index, TRunControl& control, int threads,
                       const std::shared_ptr<std::vector<std::atomic<bool>>>& previewBusy);
  void PostEndOfBatch();
  // Posts a report of the batch to the host's thread. One that arrives while
  // the batch is paused (a worker was on its way with it as the pause came)
  // is held until the resume or the stop, so that a paused batch is silent.
  void PostReport(std::function<void()> report);
  void SendReport(std::function<void()> report);
  void ReleaseHeld();
  static std::function<void()> Holdable(const std::shared_ptr<Shared>& shared, std::function<void()> report);
  // Keeps the analysed input of a task that is going for the task rebuilt
  // for the same file.
  void Release(TTask& task) { unheld.Keep(std::move(task.analysed)); }
  // task holds an analysed input: only the latest few tasks keep theirs, so
  // that a long queue does not hold every file open.
  void Held(const std::shared_ptr<TTask>& task) {
    holders.push_back(task);
    while (holders.size() > media::TAnalysedInputs::kMax) {
      if (auto oldest = holders.front().lock()) oldest->analysed = {};
      holders.pop_front();
    }
  }

  TDispatcher& dispatcher;
  std::shared_ptr<Shared> shared;
  std::string lastError;
  bool loaded = false;
  TFFProbe probe;
  std::vector<std::shared_ptr<TTask>> tasks;
  // Main thread, while no batch runs: analysed inputs that no task holds,
  // and the tasks that hold one, oldest first.
  media::TAnalysedInputs unheld;
  std::deque<std::weak_ptr<TTask>> holders;

  mutable std::mutex mutex;
  bool working = false;  // under mutex
  std::unique_ptr<TBatch> batch;
  std::vector<std::function<void()>> held;  // main thread: reports kept back by a pause, in order

  // The tasks of the last batch that have not started may still be given
  // another output path; a worker takes its task's new path as it starts,
  // under the lock. Kept until the task list changes, so that a task that
  // ran is known as such also once the batch is over.
  struct Renames {
    std::mutex mutex;
    std::vector<bool> started;
    std::vector<std::string> path;  // empty: as set
  };
  std::shared_ptr<Renames> renames;

  std::atomic<TThreadPriority> priority{TThreadPriority::tpNormal};
  std::atomic<bool> preview{false};
  std::atomic<int> progressInterval{500};
  std::atomic<bool> sendProgress{true};
};

// Under mutex: the batch is over. Working() is false before the host hears
// of it, so that its handler may clear the tasks at once.
void TFFmpegVCL::Impl::PostEndOfBatch() {
  working = false;
  PostReport([s = shared] {
    if (s->owner && s->owner->OnTerminate) s->owner->OnTerminate(TTerminateInfo{-1, true, false, ""});
  });
}

// report as it runs on the host's thread: at once, or held while paused.
std::function<void()> TFFmpegVCL::Impl::Holdable(const std::shared_ptr<Shared>& shared,
                                                 std::function<void()> report) {
  return [s = shared, report = std::move(report)] {
    if (!s->owner) return;
    TFFmpegVCL::Impl& engine = *s->owner->d_;
    if (engine.batch && engine.batch->Control().Paused())
      engine.held.push_back(report);
    else
      report();
  };
}

void TFFmpegVCL::Impl::PostReport(std::function<void()> report) {
  dispatcher.Post(Holdable(shared, std::move(report)));
}

void TFFmpegVCL::Impl::SendReport(std::function<void()> report) {
  dispatcher.Send(Holdable(shared, std::move(report)));
}

// Main thread, before the pause ends: the held reports go first.
void TFFmpegVCL::Impl::ReleaseHeld() {
  for (auto& report : held) dispatcher.Post(std::move(report));
  held.clear();
}

namespace {

// The running tasks share the cores: with one at a time FFmpeg picks its own
// thread counts; with several each gets its share.
int CodecThreads(int atOnce) {
#if defined(__SANITIZE_THREAD__)
  // FFmpeg's own threads synchronise through atomics ThreadSanitizer cannot
  // see; under it the codecs run on the worker threads alone.
  (void)atOnce;
  return 1;
#else
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return atOnce == 1 ? 0 : std::max(1, cores / atOnce);
#endif
}

}  // namespace

// What task index of the batch is given as it runs on its worker: its
// reports go to the host through the dispatcher.
TConversionHost TFFmpegVCL::Impl::Host(int index, TRunControl& control, int threads,
                                       const std::shared_ptr<std::vector<std::atomic<bool>>>& previewBusy) {
  TConversionHost host;
  host.taskIndex = index;
  host.control = &control;
  host.codecThreads = threads;
  host.progressIntervalMs = [this] { return progressInterval.load(); };
  host.progress = [this](const TProgressInfo& info) {
    auto deliver = [s = shared, info] {
      if (s->owner && s->owner->OnProgress) s->owner->OnProgress(info);
    };
    if (sendProgress.load())
      SendReport(deliver);
    else
      PostReport(deliver);
  };
  host.previewWanted = [this] { return preview.load(); };
  host.preview = [this, previewBusy, index](TPreviewFrame&& frame) {
    // One picture of a task on its way at a time: a slow host never piles
    // pictures up.
    if ((*previewBusy)[index].exchange(true)) return;
    dispatcher.Post([s = shared, previewBusy, index, frame = std::move(frame)] {
      (*previewBusy)[index] = false;
      if (s->owner && s->owner->OnPreviewFrame) s->owner->OnPreviewFrame(frame);
    });
  };
  return host;
}

void TFFmpegVCL::Impl::Start(int count) {
  ReleaseHeld();
  std::vector<std::shared_ptr<const TTask>> snapshot(tasks.begin(), tasks.end());
  const int n = static_cast<int>(snapshot.size());
  std::vector<std::string> outputs;
  for (const auto& task : snapshot)
    if (task->hasOutput) outputs.push_back(task->plan.path);
  temp_files::RemoveStaleBeside(outputs);
  std::lock_guard lock(mutex);
  if (n == 0) {
    PostEndOfBatch();
    return;
  }
  working = true;
  const int threads = CodecThreads(std::min(count, n));
  auto previewBusy = std::make_shared<std::vector<std::atomic<bool>>>(n);
  renames = std::make_shared<Renames>();
  renames->started.assign(n, false);
  renames->path.assign(n, {});

  TBatch::Hooks hooks;
  hooks.priority = [this] { return priority.load(); };
  hooks.run = [this, snapshot, threads, previewBusy, renames = renames](int index, TRunControl& control) {
    std::string renamed;
    {
      std::lock_guard guard(renames->mutex);
      renames->started[index] = true;
      renamed.swap(renames->path[index]);
    }
    const TConversionHost host = Host(index, control, threads, previewBusy);
    if (renamed.empty()) return RunConversion(*snapshot[index], host);
    return RunConversion(*snapshot[index], renamed, host);
  };
  hooks.ended = [this](int index, const TConversionResult& result) {
    const bool failed = result.outcome == TOutcome::Failed;
    if (failed) EngineLog(TLogLevel::llError, "Task " + std::to_string(index) + " failed: " + result.message);
    TTerminateInfo info{index, result.outcome == TOutcome::Finished, failed, failed ? result.message : ""};
    PostReport([s = shared, info] {
      if (s->owner && s->owner->OnTerminate) s->owner->OnTerminate(info);
    });
  };
  hooks.finished = [this] {
    std::lock_guard guard(mutex);
    PostEndOfBatch();
  };
  batch = std::make_unique<TBatch>(n, count, std::move(hooks));
  batch->Start();
}

TFFmpegVCL::TFFmpegVCL(TDispatcher& dispatcher) : d_(std::make_unique<Impl>(dispatcher)) {
  d_->shared->owner = this;
  // A file-size limit must fail the write (EFBIG), not kill the process.
  std::signal(SIGXFSZ, SIG_IGN);
  QuietEncoderLibraries();
}

TFFmpegVCL::~TFFmpegVCL() {
  d_->shared->owner = nullptr;  // nothing is reported from here on
  Stop(true);
  d_->ReleaseBatch();
}

bool TFFmpegVCL::AVLibLoaded() const { return d_->loaded; }

bool TFFmpegVCL::LoadAVLib(const std::string& folder) {
  (void)folder;  // the libraries are linked; the folder of the original program has no use here
  if (!av::CheckLibraryVersions(&d_->lastError)) return false;
  for (const char* name : kCatalogueEncoders)
    if (!FindEncoder(name))
      EngineLog(TLogLevel::llWarning, std::string("Encoder \"") + name +
                                          "\" is not available: the formats that need it cannot be converted");
  for (const char* name : kCatalogueMuxers)
    if (!av_guess_format(name, nullptr, nullptr))
      EngineLog(TLogLevel::llWarning, std::string("Container format \"") + name +
                                          "\" is not available: the formats that need it cannot be converted");
  d_->loaded = true;
  d_->lastError.clear();
  return true;
}

const std::string& TFFmpegVCL::LastErrMsg() const { return d_->lastError; }
TFFProbe& TFFmpegVCL::Probe() { return d_->probe; }

int TFFmpegVCL::AddTask(const std::string& fileName, TInputOptions& options) {
  d_->CheckIdle("AddTask");
  d_->ReleaseBatch();
  if (options.FileName.empty()) options.FileName = fileName;
  auto task = std::make_shared<TTask>();
  task->input = options;
  task->inputPath = fileName;
  // The add has just probed the file it checks as a task.
  media::TAnalysedInput probed;
  d_->probe.HandOverAnalysed(&probed);
  d_->unheld.Keep(std::move(probed));
  std::string error;
  if (!OpenTaskInput(*task, d_->unheld.TakeFor(fileName, options.FileFormat), &error)) {
    d_->lastError = error;
    return -1;
  }
  if (!task->analysed.Empty()) d_->Held(task);
  d_->tasks.push_back(std::move(task));
  d_->renames.reset();
  return static_cast<int>(d_->tasks.size()) - 1;
}

bool TFFmpegVCL::SetOutputFile(int taskIndex, const std::string& fileName, TOutputOptions& options) {
  d_->CheckIdle("SetOutputFile");
  TTask* task = d_->Task(taskIndex);
  if (!task) {
    d_->lastError = "Invalid task index " + std::to_string(taskIndex);
    return false;
  }
  if (options.FileName.empty()) options.FileName = fileName;
  std::string error;
  if (!SetTaskOutput(*task, fileName, options, &error)) {
    d_->lastError = error;
    return false;
  }
  return true;
}

bool TFFmpegVCL::RenameOutput(int taskIndex, const std::string& fileName) {
  TTask* task = d_->Task(taskIndex);
  if (!task || !task->hasOutput) {
    d_->lastError = "Task " + std::to_string(taskIndex) + " has no output to rename";
    return false;
  }
  TOutputPlan plan;
  std::string error;
  if (!BuildOutputPlan(task->output, task->inputInfo, task->inputPath, fileName, &plan, &error)) {
    d_->lastError = error;
    return false;
  }
  if (d_->renames) {
    std::lock_guard guard(d_->renames->mutex);
    if (d_->renames->started[taskIndex]) {
      d_->lastError = "Task " + std::to_string(taskIndex) + " has already started";
      return false;
    }
    if (d_->Working()) {
      d_->renames->path[taskIndex] = fileName;
      return true;
    }
  }
  task->plan = std::move(plan);
  task->output.FileName = fileName;
  return true;
}

bool TFFmpegVCL::RemoveTask(int taskIndex) {
  d_->CheckIdle("RemoveTask");
  if (!d_->Task(taskIndex)) return false;
  d_->Release(*d_->tasks[taskIndex]);
  d_->tasks.erase(d_->tasks.begin() + taskIndex);
  d_->renames.reset();  // the indices of the last batch no longer hold
  return true;
}

void TFFmpegVCL::ClearTasks() {
  d_->CheckIdle("ClearTasks");
  d_->ReleaseBatch();
  for (auto& task : d_->tasks) d_->Release(*task);
  d_->tasks.clear();
  d_->renames.reset();
}

int TFFmpegVCL::TaskCount() const { return static_cast<int>(d_->tasks.size()); }

std::string TFFmpegVCL::FileInfoText(int taskIndex) const {
  const TTask* task = d_->Task(taskIndex);
  return task ? task->inputInfoText : std::string();
}

void TFFmpegVCL::Start(int count) {
  d_->CheckIdle("Start");
  d_->ReleaseBatch();
  d_->Start(std::clamp(count, 1, 19));
}

void TFFmpegVCL::Pause() {
  if (d_->Working() && d_->batch) d_->batch->Control().Pause();
}

void TFFmpegVCL::Resume() {
  d_->ReleaseHeld();
  if (d_->batch) d_->batch->Control().Resume();
}

void TFFmpegVCL::Stop(bool wait) {
  if (!d_->batch) return;
  d_->ReleaseHeld();
  d_->batch->Stop();
  // The end of the batch is posted, which wakes the wait. Inside a sent
  // OnProgress its worker waits for the handler to return: the wait then
  // returns at once and the stop only asks.
  if (wait && d_->dispatcher.ServeUntil([this] { return !d_->Working(); })) d_->ReleaseBatch();
}

bool TFFmpegVCL::Working() const { return d_->Working(); }
bool TFFmpegVCL::Paused() const { return d_->Working() && d_->batch && d_->batch->Control().Paused(); }

TThreadPriority TFFmpegVCL::ThreadPriority() const { return d_->priority.load(); }
void TFFmpegVCL::SetThreadPriority(TThreadPriority priority) { d_->priority.store(priority); }

bool TFFmpegVCL::Preview() const { return d_->preview.load(); }
void TFFmpegVCL::SetPreview(bool on) { d_->preview.store(on); }

int TFFmpegVCL::ProgressInterval() const { return d_->progressInterval.load(); }
void TFFmpegVCL::SetProgressInterval(int ms) { d_->progressInterval.store(std::max(ms, 1)); }

bool TFFmpegVCL::TriggerEventInMainThread() const { return d_->sendProgress.load(); }
void TFFmpegVCL::SetTriggerEventInMainThread(bool on) { d_->sendProgress.store(on); }
