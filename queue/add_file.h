// Adding one file to the queue: probe it, let the engine check input and
// output, and build its entry (row and record pair) from the current format
// and choices. The window and the command line both add through here, so an
// entry is the same whichever front-end made it. Other entries are left as
// they are.
#pragma once

#include <string>

#include "catalogue/working_fields.h"
#include "engine/ffmpeg_vcl.h"
#include "engine/probe.h"
#include "queue/format_profile.h"
#include "queue/queue.h"

namespace queue {

// What an add needs from its front-end. All calls on the main thread.
class AddHost {
 public:
  virtual ~AddHost() = default;
  virtual TFFmpegVCL& Engine() = 0;
  virtual Queue& Entries() = 0;
  virtual catalogue::WorkingFields& Working() = 0;
  // Appends text to the engine log as it is (empty, or several lines).
  virtual void Log(const std::string& text) = 0;
  virtual FormatChoice CurrentFormat() = 0;
  virtual std::string OutputFolder() = 0;
  virtual bool OverwriteOutput() = 0;
  virtual void SetTrantNumber(int value) = 0;
  virtual void SetPreviewFile(const std::string& path) = 0;
  // The entry just appended is complete: the placeholder goes and the
  // controls take their state after an add.
  virtual void EntryAdded() = 0;
  // The folder where LoadAVLib looks.
  virtual std::string LibraryFolder() = 0;
  // True once the front-end was asked to stop (a signal): a long search for
  // a free output name gives up.
  virtual bool Interrupted() { return false; }
};

enum class AddResult {
  Added,
  Skipped,    // the probe refused the file; the next one may follow
  Ended,      // the engine refused task or output; the procedure ends
  QueueFull,  // 501 entries: nothing done
};

// What an entry keeps of its input's probe.
SourceFacts FactsOf(const TFileStreamInfo& info);

// Loads the engine's libraries when needed; on failure logs the reason.
bool LoadEngine(AddHost& host);

// The per-file sequence for one path. Log blocks: "***File load error: ",
// "***File open error: ", "***Cannot do convert, error: ", "***Can do convert.".
// When the file is not added, *reason (if given) says why in FFmpeg's or the
// engine's words.
AddResult AddFile(AddHost& host, const std::string& path, std::string* reason = nullptr);

}  // namespace queue
