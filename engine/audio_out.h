// Sound output of the preview player. An output pulls from the player's
// TAudioBuffer at the pace of playback, applies mute and volume on the copy,
// and sets the playback clock to the file position it is playing.
//
// Two backends: SDL (audio_out_sdl.cpp), and a silent one
// (audio_out_null.cpp) that consumes the sound on the system clock when no
// device can be opened, so that playback goes on without sound.
//
// Threads: open, pause and destroy on one thread (the host's main thread,
// since SDL wants its subsystems started and ended there). The pulling runs
// on the backend's own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio_buffer.h"
#include "engine/player_clock.h"

// Signed 16-bit native-endian interleaved samples.
struct TAudioFormat {
  int Rate = 44100;
  int Channels = 2;
  int FrameBytes() const { return Channels * 2; }
  int BytesPerSecond() const { return Rate * FrameBytes(); }
};

// What an output works with; all of it outlives the output.
struct TAudioOutLinks {
  TAudioBuffer& Buffer;
  TPlayerClock& Clock;
  const std::atomic<bool>& Mute;
  const std::atomic<int>& Volume;  // 0..128
};

class TAudioOut {
 public:
  explicit TAudioOut(const TAudioOutLinks& links) : links_(links) {}
  // Derived destructors stop the pulling before anything is freed.
  virtual ~TAudioOut() = default;
  TAudioOut(const TAudioOut&) = delete;
  TAudioOut& operator=(const TAudioOut&) = delete;

  // The format the output plays; the decoder converts to it.
  const TAudioFormat& Format() const { return format_; }
  // Starts paused.
  virtual void SetPaused(bool paused) = 0;

 protected:
  // Fills out (n bytes) from the buffer, silence where it runs short, and
  // sets the clock: the first byte copied plays at system time
  // now + delayUs. Called on the pulling thread; never waits.
  void Fill(uint8_t* out, size_t n, int64_t delayUs);
  // Sizes the copy buffer for periods of n bytes, so Fill does not allocate.
  void Reserve(size_t n) { scratch_.resize(n); }

  TAudioFormat format_;
  const TAudioOutLinks links_;

 private:
  std::vector<uint8_t> scratch_;
};

// Opens the default SDL device for want (the device may choose another rate
// or channel count). Nothing, with the reason in why, when SDL's audio
// cannot start or no device opens.
std::unique_ptr<TAudioOut> OpenSdlAudioOut(const TAudioFormat& want, const TAudioOutLinks& links,
                                           std::string& why);
// Never fails.
std::unique_ptr<TAudioOut> OpenNullAudioOut(const TAudioFormat& want, const TAudioOutLinks& links);
