// Inputs opened and analysed but not read any further, kept for the next
// opener of the same unchanged file. Adding a file probes it, checks it as a
// task, and the start of a batch checks it again before the task runs: each
// would otherwise analyse the file anew (several milliseconds for a WAV).
//
// Thread-safe: the main thread puts inputs back, workers take them.
#pragma once

#include <string>

#include "engine/av_helpers.h"

namespace media {

// Keeps ic, which must not have been read beyond its analysis, for path.
// The oldest kept input is closed when there are more than a few.
void KeepForReuse(av::InputFormatPtr ic, const std::string& path, const std::string& formatName);

// A kept input of path (opened with the same forced format), if the file is
// the very one it was opened from (same identity, size and time); else null.
av::InputFormatPtr TakeKept(const std::string& path, const std::string& formatName);

// Closes every kept input.
void DropKept();

}  // namespace media
