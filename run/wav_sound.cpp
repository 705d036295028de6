#include "run/wav_sound.h"

#include <SDL.h>

#include <chrono>
#include <filesystem>

namespace run {
namespace {

// SDL's audio subsystem stays up once started: starting and stopping it from
// the player thread would race the preview's own use of it. The window
// handles the quit signals; SDL's own handlers would swallow them.
bool InitAudio() {
  static const bool ok = [] {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }();
  return ok;
}

}  // namespace

TWavSound::~TWavSound() {
  std::lock_guard lock(mutex_);
  Finish();
}

void TWavSound::Finish() {
  cancel_ = true;
  if (player_.joinable()) player_.join();
  cancel_ = false;
}

bool TWavSound::Play(const std::string& wavFile) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(wavFile, ec)) return false;
  std::lock_guard lock(mutex_);
  Finish();
  if (!InitAudio()) return false;
  SDL_AudioSpec sound;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(wavFile.c_str(), &sound, &data, &length)) return false;
  sound.callback = nullptr;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &sound, nullptr, 0);
  if (device == 0 || SDL_QueueAudio(device, data, length) != 0) {
    if (device) SDL_CloseAudioDevice(device);
    SDL_FreeWAV(data);
    return false;
  }
  SDL_FreeWAV(data);
  SDL_PauseAudioDevice(device, 0);
  // The device is closed once the sound has played (or a new one cuts it).
  player_ = std::thread([this, device] {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!cancel_ && SDL_GetQueuedAudioSize(device) > 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    SDL_CloseAudioDevice(device);
  });
  return true;
}

}  // namespace run
