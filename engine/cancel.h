// Stop and pause of one batch, shared by its worker threads. The host's
// thread asks (Stop, Pause, Resume); the workers look at packet and frame
// boundaries (WaitWhilePaused) and FFmpeg's blocking I/O looks through the
// interrupt callback, so that even a read in progress is broken off.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

extern "C" {
#include <libavformat/avio.h>
}

class TRunControl {
 public:
  // Any thread. Stop also ends a pause, so suspended workers wake and end.
  void Stop();
  void Pause();
  void Resume();

  bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }
  bool Paused() const;

  // Worker: blocks while the batch is paused. Returns false once stopped.
  // *pausedFor (if given) grows by the time spent waiting.
  bool WaitWhilePaused(std::chrono::steady_clock::duration* pausedFor = nullptr);

  // For AVFormatContext::interrupt_callback and avio_open2: FFmpeg gives up
  // blocking I/O with AVERROR_EXIT once the batch is stopped.
  AVIOInterruptCB InterruptCallback();

 private:
  static int Interrupted(void* self);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool paused_ = false;
  std::atomic<bool> stopped_{false};
};
