// Plays a WAV file through SDL without blocking the caller.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace run {

class TWavSound {
 public:
  TWavSound() = default;
  ~TWavSound();  // cuts a sound that still plays short and waits for its thread
  TWavSound(const TWavSound&) = delete;
  TWavSound& operator=(const TWavSound&) = delete;

  // Starts playing the file and returns at once; a sound that still plays is
  // cut short. False (and nothing plays) when the file is missing, is not a
  // WAV file SDL reads, or no sound device opens.
  bool Play(const std::string& wavFile);

 private:
  void Finish();
  std::mutex mutex_;
  std::thread player_;
  std::atomic<bool> cancel_{false};
};

}  // namespace run
