// Replacing a file of the user's settings folder as a whole, so that neither
// a crash nor a power cut leaves half of it: the text goes to a new file
// beside it, is flushed to the disk, and that file is renamed over the old
// one; the folder is flushed too, so that the rename itself survives a power
// cut. The old file's permissions carry over. Plain C++, any thread; two
// writers of one file must not run at once.
#pragma once

#include <filesystem>
#include <string>

namespace settings {

// True when the file now holds text. On false the old file is as it was and
// no temporary file is left.
bool ReplaceFileAtomically(const std::filesystem::path& file, const std::string& text);

}  // namespace settings
