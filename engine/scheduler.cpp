#include "engine/scheduler.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "engine/logger.h"

bool ApplyThreadPriority(TThreadPriority priority) {
  if (priority == TThreadPriority::tpNormal) return true;  // a new thread starts as the process runs
  if (priority == TThreadPriority::tpIdle) {
    sched_param param{};
    return pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0;
  }
  const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  const int nice = priority == TThreadPriority::tpLowest ? 19 : 10;
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, tid);
  // Never above the process's own niceness: lowering it needs privileges.
  return setpriority(PRIO_PROCESS, tid, errno == 0 ? std::max(nice, current) : nice) == 0;
}

TBatch::TBatch(int taskCount, int count, Hooks hooks)
    : taskCount_(taskCount), count_(std::max(count, 1)), hooks_(std::move(hooks)) {}

TBatch::~TBatch() {
  Stop();
  Join();
}

void TBatch::Start() { coordinator_ = std::thread([this] { Coordinate(); }); }

void TBatch::Stop() {
  control_.Stop();
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

void TBatch::Join() {
  if (coordinator_.joinable()) coordinator_.join();
}

void TBatch::JoinEnded(std::unique_lock<std::mutex>& lock) {
  std::vector<std::thread> done;
  for (int index : ended_) {
    done.push_back(std::move(workers_[index]));
    workers_.erase(index);
  }
  ended_.clear();
  lock.unlock();
  for (std::thread& t : done) t.join();
  lock.lock();
}

void TBatch::Coordinate() {
  std::unique_lock lock(mutex_);
  int next = 0;
  while (next < taskCount_) {
    changed_.wait(lock, [&] { return running_ < count_ || control_.Stopped() || !ended_.empty(); });
    JoinEnded(lock);
    if (control_.Stopped()) break;
    if (running_ >= count_) continue;  // woken to join an ended worker only
    ++running_;
    const int index = next++;
    workers_[index] = std::thread([this, index] {
      if (!ApplyThreadPriority(hooks_.priority()))
        EngineLog(TLogLevel::llWarning, "Task " + std::to_string(index) + ": the worker priority could not be set");
      const TConversionResult result = hooks_.run(index, control_);
      // A task's end is not reported while the batch is paused (nor does the
      // next task start): resume or stop lets it go.
      control_.WaitWhilePaused();
      hooks_.ended(index, result);
      std::lock_guard guard(mutex_);
      --running_;
      ended_.push_back(index);
      changed_.notify_all();
    });
  }
  lock.unlock();
  for (int index = next; index < taskCount_; ++index) hooks_.ended(index, {TOutcome::Stopped, ""});
  lock.lock();
  while (running_ > 0 || !ended_.empty()) {
    changed_.wait(lock, [&] { return running_ == 0 || !ended_.empty(); });
    JoinEnded(lock);
  }
  lock.unlock();
  // The workers' allocator arenas keep what the codecs freed (hundreds of
  // megabytes after a batch of videos): give it back before the host idles.
  malloc_trim(0);
  hooks_.finished();
}
