#include "engine/audio_out.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

void TAudioOut::Fill(uint8_t* out, size_t n, int64_t delayUs) {
  std::memset(out, 0, n);  // silence of signed samples
  // The scratch buffer grows once to the output's period and stays.
  if (scratch_.size() < n) scratch_.resize(n);
  int64_t pts = 0;
  int serial = 0;
  const size_t got = links_.Buffer.Read(scratch_.data(), n, pts, serial);
  if (got == 0) return;  // nothing plays: the clock runs on by itself
  if (!links_.Mute.load(std::memory_order_relaxed)) {
    const int volume = std::clamp(links_.Volume.load(std::memory_order_relaxed), 0, SDL_MIX_MAXVOLUME);
    SDL_MixAudioFormat(out, scratch_.data(), AUDIO_S16SYS, static_cast<Uint32>(got), volume);
  }
  links_.Clock.Set(serial, pts, TPlayerClock::Now() + delayUs);
}
