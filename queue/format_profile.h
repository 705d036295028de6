// Loading the current format's profile into the working fields for a file
// being added, and writing the working fields into a queue entry.
#pragma once

#include <functional>
#include <string>

#include "catalogue/choice_lists.h"
#include "catalogue/working_fields.h"
#include "queue/queue.h"

namespace queue {

// The format controls as they stand: category and format list positions and
// what the six choice lists show.
struct FormatChoice {
  int category = 0;
  int format = 0;
  catalogue::ChoiceState choices;
};

// Resets the working fields, loads the profile of the format at the two list
// positions and proposes the output path: folder + "/" + the file name of
// Video_AddFileName with the format's extension, made unique by the
// existing-file rule (which may give up: Video_OutPutFileName is then empty
// and *nameError says why). Returns All_Trant_Number (format code + 100), or
// -1 when the positions name no format (the fields are then only reset).
int LoadFormatProfile(catalogue::WorkingFields& w, int category, int format,
                      const std::string& outputFolder, bool overwrite,
                      const std::function<bool()>& interrupted = {}, std::string* nameError = nullptr);

// The fourteen profile columns of an entry from the working fields.
void WriteProfileColumns(Queue& q, int row, const catalogue::WorkingFields& w);

// The column a choice list's value lives in, and its field in the choice string.
Column ChoiceColumn(catalogue::ChoiceKind kind);
int ChoiceStringField(catalogue::ChoiceKind kind);
// One list's position into the entry's choice string and its value into its column.
void WriteChoice(Queue& q, int row, catalogue::ChoiceKind kind, int position,
                 const std::string& shownText);
// All six, so that the entry carries what the lists show over its profile.
void WriteChoiceColumns(Queue& q, int row, const catalogue::ChoiceState& shown);

}  // namespace queue
