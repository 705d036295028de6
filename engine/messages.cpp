#include "engine/messages.h"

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

}  // namespace msg
