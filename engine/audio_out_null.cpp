// Playback without a sound device: a thread of ours takes the sound from the
// buffer at the rate it would play, so the clock, the positions and the end
// of the file behave as with a device, only silent.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio_out.h"

namespace {

class TNullAudioOut final : public TAudioOut {
 public:
  TNullAudioOut(const TAudioFormat& want, const TAudioOutLinks& links) : TAudioOut(links) {
    format_ = want;
    // Enough for one wake-up of 10 ms, with room for a late one.
    period_.resize(static_cast<size_t>(format_.BytesPerSecond() / 10));
    Reserve(period_.size());
    thread_ = std::thread([this] { Run(); });
  }

  ~TNullAudioOut() override {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void SetPaused(bool paused) override {
    {
      std::lock_guard lock(mutex_);
      paused_ = paused;
    }
    wake_.notify_all();
  }

 private:
  void Run() {
    const int64_t bps = format_.BytesPerSecond();
    const size_t frame = static_cast<size_t>(format_.FrameBytes());
    std::unique_lock lock(mutex_);
    while (!closing_) {
      if (paused_) {
        wake_.wait(lock, [&] { return closing_ || !paused_; });
        continue;
      }
      // Counted from the resume: bytes owed = time played * rate.
      const int64_t start = TPlayerClock::Now();
      int64_t taken = 0;
      while (!closing_ && !paused_) {
        wake_.wait_for(lock, std::chrono::milliseconds(10));
        const int64_t now = TPlayerClock::Now();
        size_t owed = static_cast<size_t>((now - start) * bps / 1000000 - taken);
        owed = std::min(owed - owed % frame, period_.size());
        if (owed == 0) continue;
        taken += static_cast<int64_t>(owed);
        lock.unlock();
        // The bytes just taken were playing over the last owed/bps seconds.
        Fill(period_.data(), owed, -static_cast<int64_t>(owed) * 1000000 / bps);
        lock.lock();
      }
    }
  }

  std::vector<uint8_t> period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool paused_ = true;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<TAudioOut> OpenNullAudioOut(const TAudioFormat& want, const TAudioOutLinks& links) {
  return std::make_unique<TNullAudioOut>(want, links);
}
