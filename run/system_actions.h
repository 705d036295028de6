// The desktop's services that the program asks for: open a folder or a web
// page, power the computer off, play a sound. One small interface, so that
// tests record the requests instead of carrying them out. Nothing here asks
// the user anything or reports a failure to them.
#pragma once

#include <string>

namespace run {

class TSystemActions {
 public:
  virtual ~TSystemActions() = default;
  // Shows the folder in the file manager.
  virtual void OpenFolder(const std::string& folder) = 0;
  // Shows the page in the default browser.
  virtual void OpenUrl(const std::string& url) = 0;
  // Whether this session may power the computer off without asking.
  virtual bool MayPowerOff() = 0;
  // Asks the system to power off; false when it refused.
  virtual bool PowerOff() = 0;
  // Starts playing a WAV file and returns at once; nothing when it is missing.
  virtual void PlaySound(const std::string& wavFile) = 0;
};

}  // namespace run
