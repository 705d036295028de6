#include "engine/scheduler.h"

#include <malloc.h>

#include <algorithm>

#include "engine/logger.h"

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
