// What the front-ends do to one queue entry: read its format back, give it a
// format or a choice, fill a new row, check and make a rename. The row is
// the master copy of the entry's settings: every function here leaves its
// selection code, choice string and setting columns in agreement (the
// settings are always the format's whole profile with the entry's six
// choices over it), and the engine's record is built from the row afresh when
// a batch starts. A new format is data (catalogue/); nothing here names one.
// Plain C++, main thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalogue/working_fields.h"
#include "queue/entry_names.h"
#include "queue/format_profile.h"
#include "queue/queue.h"

namespace queue {

// The entry's format and choices, as the format controls show them; nothing
// when its selection code or choice string names no format of the catalogue.
std::optional<FormatChoice> DecodeEntry(const Row& row);

// The settings of a format with its choices over its profile; nothing when
// the positions name no format.
std::optional<catalogue::WorkingFields> SettingsOf(const FormatChoice& format);
// The output extension of the format at the positions (".mp3"); empty when none.
std::string OutputExtension(const FormatChoice& format);

// Fills the columns a format gives: the settings, the selection code and the
// choice string.
void WriteFormat(const FormatChoice& format, const catalogue::WorkingFields& settings, Row& row);

// Gives the entry another format: all its settings from the new profile with
// the given choices over it, its selection code and choice string, and its
// output name with the format's extension (numbered by the rules of
// entry_names.h when that makes a new name). False, changing nothing, when
// the positions name no format.
bool ApplyFormat(Queue& q, int row, const FormatChoice& format, const OutputNaming& naming);

// One choice list's position into the entry's choice string and its value
// into the settings it overrides.
//
// Both forget an earlier conversion's result when they change the entry's
// settings (its progress columns are emptied: no finished mark, no real size
// of other settings); a change to the same settings keeps it.
void ApplyChoice(Queue& q, int row, catalogue::ChoiceKind kind, int position, std::string_view shownText);

struct RenameCheck {
  enum Outcome {
    Nothing,   // an empty text: nothing to commit
    Refused,   // message says why; nothing changes
    Accepted,  // name is the output name to give the entry
  } outcome = Nothing;
  std::string name;
  std::string message;
};
// What the typed text (the name without extension) would make of the
// entry's output name: the text followed by the extension of the entry's
// format, numbered when auto-renaming and the name is taken. Refused: a "/",
// a name over 255 bytes, "." or "..", or, when overwriting, a name that is
// another entry's output or an input of the queue.
RenameCheck CheckRename(const Queue& q, int row, std::string_view typed, const OutputNaming& naming);

// The longest file name the file systems take, in bytes.
inline constexpr size_t kMaxFileNameBytes = 255;

}  // namespace queue
