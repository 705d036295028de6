// The session: the conversion queue as it stands and the folder the user
// last added files from, kept in a file beside option.ini (queue.ini in the
// settings folder) so that closing the window, a crash or a power cut loses
// none of it. The rows' texts are the master copy of every entry, so the
// file holds the rows: each entry's columns (all kColumnCount of them) and
// the facts of its input.
//
// The file is ini text of its own:
//
//   [Session]
//   Version=1
//   LastAddFolder=/home/user/视频
//   Entries=2
//   [Entry1]
//   Source=12480000 1 1 2 44100     (duration in microseconds, video, audio,
//                                    channels, sample rate)
//   Column1=/home/user/视频/a.avi   (every column, by its number)
//   ...
//
// Values escape "\\", line breaks and tabs with a backslash, so that any
// path survives. A text that is not such a file (another version, an entry
// missing, a column missing, a bad escape) is refused as a whole: half a
// queue is never restored. Plain C++, main thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "queue/entry_names.h"
#include "queue/queue.h"

namespace queue {

inline constexpr const char* kSessionFileName = "queue.ini";

struct Session {
  std::vector<Row> rows;
  std::vector<SourceFacts> facts;  // beside rows
  std::string lastAddFolder;       // empty: none yet
};

// The session's text. Entries not marked finished are written without their
// progress columns: a restart converts them anew, and progress reports then
// change nothing that is kept.
std::string SessionText(const Queue& q, const std::string& lastAddFolder);

// The session a text holds; nothing, with *error saying why, when the text is
// not a session file of this version.
std::optional<Session> ParseSession(std::string_view text, std::string* error);

struct RestoreResult {
  int restored = 0;
  std::vector<std::string> vanished;  // inputs that no longer exist, left out
  std::vector<std::string> unknown;   // inputs whose format the catalogue lacks, left out
};

// Appends the session's entries to the queue (an empty one at start), each
// with its record pair built from its row. Entries whose input has vanished,
// or whose format the catalogue no longer has, are left out and named. An
// entry marked finished keeps its row as it was (its output is its result);
// the others get their output name checked again by the existing-file rule
// (FreeOutputName), since files may have appeared meanwhile; a search that
// gives up leaves the name for the start to settle. Entries beyond
// the queue's room are left out as well (counted as not restored).
RestoreResult RestoreSession(Queue& q, const Session& session, const OutputNaming& naming);

}  // namespace queue
