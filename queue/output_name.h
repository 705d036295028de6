// Naming a queue entry's output file: the proposed path in the output folder,
// made unique against the disk unless overwriting is chosen.
#pragma once

#include <functional>
#include <string>

namespace queue {

// The file-name part of a path (after the last "/").
std::string FileNamePart(const std::string& path);
// The extension of a file name, from its last "." (dot included); empty when none.
std::string ExtensionOf(const std::string& fileName);
// The file name without its extension.
std::string WithoutExtension(const std::string& fileName);
// Replaces the extension at the last "."; a name without a dot gets ext appended.
std::string ReplaceExtension(const std::string& fileName, const std::string& ext);
// folder + "/" + name.
std::string JoinPath(const std::string& folder, const std::string& name);

// How many numbered names a search for a free name tries before it gives up.
inline constexpr long kMaxNumberedNames = 10000;

// The one search for a free numbered name: the first of stem_N + ext, for N
// from first on, that taken does not claim. It gives up after
// kMaxNumberedNames names, or as soon as interrupted (if given) returns
// true: the result is then empty and *error (if given) says why.
std::string FirstFreeNumberedName(const std::string& stem, const std::string& ext, long first,
                                  const std::function<bool(const std::string&)>& taken,
                                  const std::function<bool()>& interrupted = {}, std::string* error = nullptr);

// The existing-file rule: the proposed path re-rooted in folder; when a file
// of that name exists and overwrite is false, the first of name_1, name_2, ...
// that does not exist. Only the disk is consulted; anything under a name
// (a dangling link too) makes it taken. The numbered names are searched by
// FirstFreeNumberedName, which may give up: the result is then empty and
// *error (if given) says why.
std::string ResolveOutputFileName(const std::string& proposed, const std::string& folder,
                                  bool overwrite, const std::function<bool()>& interrupted = {},
                                  std::string* error = nullptr);

}  // namespace queue
