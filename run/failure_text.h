// How a failed conversion reads to the user: the entry's input file, then
// the reason. The engine's texts are FFmpeg's or its own, in English; the
// common system errors among them (a missing file, no permission, a full
// disk, ...) are introduced by their Chinese name, with the system's text
// after it. Plain C++.
#pragma once

#include <string>

namespace run {

// "文件不存在：No such file or directory" for a text that holds the system's
// text of a common error; any other text as it is.
std::string FailureReason(const std::string& engineText);

// The warning shown for a failed entry: its input path, then the reason.
std::string FailureMessage(const std::string& inputPath, const std::string& engineText);

}  // namespace run
