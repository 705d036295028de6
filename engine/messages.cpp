/*
 * Builds the engine's error and log texts from their parts.
 */
#include "engine/messages.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace msg {

std::string CannotWhileWorking(const std::string& operation) {
  return "Cannot " + operation + " while working.";
}

std::string InvalidOption(const std::string& name, const std::string& value,
                          const std::string& target, const std::string& reason) {
  return "Invalid option \"" + name + "=" + value + "\" for " + target + ": " + reason;
}

std::string PresetNotFound(const std::string& preset) {
  return "File for preset \"" + preset + "\" not found";
}

std::string TimeText(int64_t us) {
  // Negatives clamp to 0 and fractions of a second are dropped: 3725000000 µs gives 3725 s,
  // "01:02:05"; hours do not wrap at 24.
  const int64_t s = std::max<int64_t>(us, 0) / 1000000;
  char buf[32];
  snprintf(buf, sizeof buf, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, s / 3600, s / 60 % 60, s % 60);
  return buf;
}

}  // namespace msg
