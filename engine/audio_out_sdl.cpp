// Sound through SDL2's default device. SDL calls Callback on its own audio
// thread; it only copies from the buffer (TAudioOut::Fill).
#include <SDL2/SDL.h>

#include "engine/audio_out.h"

namespace {

class TSdlAudioOut final : public TAudioOut {
 public:
  explicit TSdlAudioOut(const TAudioOutLinks& links) : TAudioOut(links) {}

  ~TSdlAudioOut() override {
    // Returns once the callback has finished; then nothing pulls any more.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(const TAudioFormat& want, std::string& why) {
    SDL_AudioSpec asked{};
    asked.freq = want.Rate;
    asked.format = AUDIO_S16SYS;
    asked.channels = static_cast<Uint8>(want.Channels);
    // A period of about 30 ms, a power of two as devices like it.
    int samples = 512;
    while (samples < want.Rate / 30) samples *= 2;
    asked.samples = static_cast<Uint16>(samples);
    asked.callback = &TSdlAudioOut::Callback;
    asked.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &asked, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
      why = SDL_GetError();
      return false;
    }
    format_.Rate = have.freq;
    format_.Channels = have.channels;
    // What the device holds besides the period being filled: one period.
    delayUs_ = int64_t{have.samples} * 1000000 / have.freq;
    Reserve(have.size);
    return true;
  }

  void SetPaused(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int len) {
    auto* out = static_cast<TSdlAudioOut*>(self);
    out->Fill(stream, static_cast<size_t>(len), out->delayUs_);
  }

  SDL_AudioDeviceID device_ = 0;
  int64_t delayUs_ = 0;
};

}  // namespace

std::unique_ptr<TAudioOut> OpenSdlAudioOut(const TAudioFormat& want, const TAudioOutLinks& links,
                                           std::string& why) {
  // The host handles the quit signals; SDL's own handlers would swallow them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  // From here the destructor ends the subsystem again.
  auto out = std::make_unique<TSdlAudioOut>(links);
  if (!out->Open(want, why)) return nullptr;
  return out;
}
