// The type list of the two file-open dialogs, in its order; the first entry
// is preselected.
#pragma once

#include <span>
#include <string>
#include <string_view>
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
// sorted by name in natural order. Empty when the folder is absent.
std::vector<std::string> GetFilenames(const std::string& folder);

// The order file managers show names in: runs of digits by their number
// ("2" before "10"), letters regardless of case, then byte order to part
// names that compare equal so.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace queue
