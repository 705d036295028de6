// An input opened and analysed but not read any further, with the file it
// was opened from. Adding a file probes it and checks it as a task, and the
// start of a batch checks it again before the task runs: each would otherwise
// analyse the file anew (several milliseconds for a WAV). So the analysed
// input goes from the probe to the task that checks the same file, from a
// cleared task to the task rebuilt for the same file, and with the task to
// the worker that runs it.
//
// Not thread-safe: one thread at a time; an input crosses to a worker with
// its task, before the worker starts.
#pragma once

#include <deque>
#include <string>
#include <sys/types.h>

#include "engine/av_helpers.h"

namespace media {

class TAnalysedInput {
 public:
  TAnalysedInput() = default;
  // Keeps ic, which must not have been read beyond its analysis, for path;
  // keeps nothing when path names no regular file.
  TAnalysedInput(av::InputFormatPtr ic, const std::string& path, const std::string& formatName);

  bool Empty() const { return !ic_; }
  // Opened from path with formatName (the file may have changed since).
  bool IsFor(const std::string& path, const std::string& formatName) const;
  // The input, when it is for path and formatName and the file is still the
  // very one it was opened from (same identity, size and time); else null.
  // Nothing is kept afterwards either way.
  av::InputFormatPtr Take(const std::string& path, const std::string& formatName);

 private:
  struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  static bool Identify(const std::string& path, FileIdentity* id);

  std::string path_, formatName_;
  FileIdentity id_;
  av::InputFormatPtr ic_;
};

// The latest few analysed inputs that no task holds, for the next opener of
// the same file; the oldest is closed when more come. Owned by the engine,
// main thread only.
class TAnalysedInputs {
 public:
  void Keep(TAnalysedInput input);
  // The latest input kept for path and formatName, removed from here; empty
  // when there is none.
  TAnalysedInput TakeFor(const std::string& path, const std::string& formatName);

  static constexpr size_t kMax = 4;

 private:
  std::deque<TAnalysedInput> kept_;  // oldest first
};

}  // namespace media
