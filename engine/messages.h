// The engine's own texts for the errors it reports, in one place.
#pragma once

#include <cstdint>
#include <string>

namespace msg {

// "Cannot %s while working." with the operation's name.
std::string CannotWhileWorking(const std::string& operation);

inline constexpr const char* kIncorrectFrameSize = "Incorrect frame size";
inline constexpr const char* kIncorrectFrameRate = "Incorrect frame rate";
inline constexpr const char* kIncorrectAspectRatio = "Incorrect aspect ratio";
inline constexpr const char* kNoOutputFile = "At least one output file must be specified";
inline constexpr const char* kNoMediaStream = "No audio or video stream found";
inline constexpr const char* kNotAFile = "Not a regular file: a pipe, a socket or a device cannot be read as media";

// An encoder, muxer or demuxer option that was refused:
// Invalid option "name=value" for libx264: Option not found
std::string InvalidOption(const std::string& name, const std::string& value,
                          const std::string& target, const std::string& reason);
// File for preset "name" not found
std::string PresetNotFound(const std::string& preset);

// A time in the input for the log: "00:01:05" (negative times read 0).
std::string TimeText(int64_t us);

}  // namespace msg
