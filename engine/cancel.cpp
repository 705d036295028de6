/*
 * Stop and pause for a batch. One mutex guards the pause flag. A condition variable wakes the
 * workers blocked in WaitWhilePaused when Stop or Resume clears that flag. FFmpeg's interrupt
 * callback reads the atomic stop flag without taking the lock.
 */
#include "engine/cancel.h"

void TRunControl::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  paused_ = false;
  changed_.notify_all();
}

void TRunControl::Pause() {
  std::lock_guard lock(mutex_);
  // A pause that comes after a stop is ignored, so a stopped worker is never left waiting.
  if (!stopped_) paused_ = true;
}

void TRunControl::Resume() {
  std::lock_guard lock(mutex_);
  paused_ = false;
  changed_.notify_all();
}

bool TRunControl::Paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

bool TRunControl::WaitWhilePaused(std::chrono::steady_clock::duration* pausedFor) {
  std::unique_lock lock(mutex_);
  if (paused_) {
    const auto began = std::chrono::steady_clock::now();
    // Stop also clears paused_, so this wait ends on a stop as well; the return value then reports
    // it.
    changed_.wait(lock, [this] { return !paused_; });
    if (pausedFor) *pausedFor += std::chrono::steady_clock::now() - began;
  }
  return !stopped_;
}

int TRunControl::Interrupted(void* self) { return static_cast<TRunControl*>(self)->Stopped() ? 1 : 0; }

AVIOInterruptCB TRunControl::InterruptCallback() { return AVIOInterruptCB{&TRunControl::Interrupted, this}; }
