/*
 * Runs calls queued from worker threads on the thread that constructed the dispatcher. Send blocks
 * its caller on a flag in its own stack frame until RunOne, on the main thread, sets the flag
 * under the mutex and notifies. Post returns at once. Every queued call and every Wake increments
 * events_; Wait reads that count before it drains the queue, so a change that lands between
 * draining and sleeping still wakes it. sentDepth_ counts the sent calls running now, which lets
 * ServeUntil return at once from inside one.
 */
#include "engine/dispatcher.h"

#include <algorithm>

TQueueDispatcher::TQueueDispatcher() : main_(std::this_thread::get_id()) {}

bool TQueueDispatcher::IsMainThread() const { return std::this_thread::get_id() == main_; }

void TQueueDispatcher::Send(std::function<void()> fn) {
  // Queuing here would wait for a call that only this thread can run.
  if (IsMainThread()) {
    fn();
    return;
  }
  // The flag stays valid because this function cannot return before RunOne has set it.
  bool ran = false;
  {
    std::lock_guard lock(mutex_);
    items_.push_back(Item{std::move(fn), true, &ran});
    ++events_;
    changed_.notify_all();
  }
  if (wake_) wake_();
  std::unique_lock lock(mutex_);
  // The predicate reads ran under the mutex, so a notify sent before this wait begins is not lost.
  changed_.wait(lock, [&] { return ran; });
}

void TQueueDispatcher::SetWakeup(std::function<void()> wake) { wake_ = std::move(wake); }

void TQueueDispatcher::Post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    items_.push_back(Item{std::move(fn), false, nullptr});
    ++events_;
    changed_.notify_all();
  }
  if (wake_) wake_();
}

void TQueueDispatcher::Wake() {
  std::lock_guard lock(mutex_);
  ++events_;
  changed_.notify_all();
}

bool TQueueDispatcher::RunOne(bool sentOnly) {
  Item item;
  {
    std::lock_guard lock(mutex_);
    auto it = items_.begin();
    if (sentOnly)
      while (it != items_.end() && !it->sent) ++it;
    if (it == items_.end()) return false;
    // The item leaves the queue before it runs, so fn runs without the mutex held and may queue
    // further calls.
    item = std::move(*it);
    items_.erase(it);
  }
  // sentDepth_ is only changed on the main thread, so it needs no lock.
  if (item.ran) ++sentDepth_;
  item.fn();
  if (item.ran) {
    --sentDepth_;
    std::lock_guard lock(mutex_);
    *item.ran = true;
    changed_.notify_all();
  }
  return true;
}

void TQueueDispatcher::Serve() {
  while (RunOne(true)) {
  }
}

int TQueueDispatcher::RunPending() {
  int n = 0;
  while (RunOne(false)) ++n;
  return n;
}

bool TQueueDispatcher::Wait(const std::function<bool()>& done, bool sentOnly,
                            std::optional<Clock::time_point> deadline, std::optional<Clock::duration> relook) {
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard lock(mutex_);
      // A call queued after this read changes events_, so the wait below returns at once instead
      // of sleeping with work queued.
      seen = events_;
    }
    while (RunOne(sentOnly))
      if (done()) return true;
    if (done()) return true;
    const auto now = Clock::now();
    if (deadline && now >= *deadline) return false;
    std::unique_lock lock(mutex_);
    const auto changed = [&] { return events_ != seen; };
    if (deadline || relook) {
      auto until = Clock::time_point::max();
      if (deadline) until = *deadline;
      // With WaitFor's 5 ms relook, a 1000 ms timeout wakes at most 5 ms apart until the deadline.
      if (relook) until = std::min(until, now + *relook);
      changed_.wait_until(lock, until, changed);
    } else {
      changed_.wait(lock, changed);
    }
  }
}

bool TQueueDispatcher::ServeUntil(const std::function<bool()>& done) {
  // Above zero only while RunOne is running a sent call further up this stack.
  if (sentDepth_ > 0) return done();
  return Wait(done, true, std::nullopt, std::nullopt);
}

bool TQueueDispatcher::WaitFor(const std::function<bool()>& done, int timeoutMs) {
  return Wait(done, false, Clock::now() + std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(5));
}
