/*
 * Maps the two list positions to a catalogue format, loads that format's profile through the
 * entry-field table, then names the output file by the existing-file rule.
 */
#include "queue/format_profile.h"

#include "catalogue/formats.h"
#include "catalogue/profiles.h"
#include "queue/entry_fields.h"
#include "queue/output_name.h"

namespace queue {

int LoadFormatProfile(catalogue::WorkingFields& w, int category, int format,
                      const std::string& outputFolder, bool overwrite,
                      const std::function<bool()>& interrupted, std::string* nameError) {
  w.Reset();
  const int group = catalogue::GroupOfCategory(category);
  const catalogue::Profile* p =
      catalogue::FindFormat(group, format) ? catalogue::ProfileFor(catalogue::FormatCode(group, format))
                                           : nullptr;
  if (!p) return -1;
  LoadProfile(w, *p);
  // The name keeps the added file's base name and takes the profile's extension. For example,
  // "/in/a.avi" with ".mp4" and folder "/out" is proposed as "/out/a.mp4".
  const std::string proposed = JoinPath(
      outputFolder, ReplaceExtension(FileNamePart(w.Video_AddFileName), std::string(p->outputExt)));
  w.Video_OutPutFileName = ResolveOutputFileName(proposed, outputFolder, overwrite, interrupted, nameError);
  return catalogue::TrantNumber(group, format);
}

}  // namespace queue
