// The desktop's services: the file manager and browser through the desktop
// (QDesktopServices), power-off through logind over D-Bus, sounds through SDL.
#pragma once

#include "run/system_actions.h"
#include "run/wav_sound.h"

namespace app {

class TDesktopActions final : public run::TSystemActions {
 public:
  void OpenFolder(const std::string& folder) override;
  void OpenUrl(const std::string& url) override;
  bool MayPowerOff() override;
  bool PowerOff() override;
  void PlaySound(const std::string& wavFile) override;

 private:
  run::TWavSound sound_;
};

}  // namespace app
