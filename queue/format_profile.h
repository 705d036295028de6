// The format controls as a value, and loading the current format's profile
// into the working fields for a file being added.
#pragma once

#include <functional>
#include <string>

#include "catalogue/choice_lists.h"
#include "catalogue/working_fields.h"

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

}  // namespace queue
