// The type list of the two file-open dialogs, in its order; the first entry
// is preselected.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace queue {

struct FileFilterEntry {
  const char* text;
  const char* patterns;  // as written: "*.rm;*.rmvb"
};

std::span<const FileFilterEntry> FileFilters();
// The patterns of an entry, one by one ("*.aif; *.aiff" -> "*.aif", "*.aiff").
std::vector<std::string> SplitPatterns(const char* patterns);

// The plain files directly in folder (hidden ones included, no subfolders),
// in the order the file system lists them. Empty when the folder is absent.
std::vector<std::string> GetFilenames(const std::string& folder);

}  // namespace queue
