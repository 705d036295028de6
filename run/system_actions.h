// The desktop's services that the program asks for: open a folder or a web
// page, power the computer off, play a sound, show a notification and the
// progress of a batch on the program's launcher. One small interface, so that
// tests record the requests instead of carrying them out. Nothing here asks
// the user anything or shows a message: a caller that wants a failure told
// passes a callback. Everything is called on the user-interface thread, and
// every callback runs there, perhaps later.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace run {

// A desktop notification with at most one button.
struct Notice {
  std::string summary;
  std::string body;
  std::string actionCaption;       // the button's caption; empty: no button
  std::function<void()> onAction;  // runs when the user presses the button
};

class TSystemActions {
 public:
  using Failed = std::function<void()>;
  virtual ~TSystemActions() = default;
  // Shows the folder in the file manager; `failed` (when given) runs when the
  // desktop could not.
  virtual void OpenFolder(const std::string& folder, Failed failed) = 0;
  // Shows the page in the default browser; `failed` as above.
  virtual void OpenUrl(const std::string& url, Failed failed) = 0;
  // Whether this session may power the computer off without asking.
  virtual bool MayPowerOff() = 0;
  // Asks the system to power off; false when it refused.
  virtual bool PowerOff() = 0;
  // Starts playing a WAV file and returns at once; nothing when it is missing.
  virtual void PlaySound(const std::string& wavFile) = 0;
  // Shows a notification; nothing when no notification service answers.
  virtual void Notify(const Notice& notice) = 0;
  // Shows the batch's overall progress (0 to 1) on the program's launcher;
  // nullopt takes it away.
  virtual void ShowProgress(std::optional<double> fraction) = 0;
};

}  // namespace run
