/*
 * Splits and joins '/'-separated path strings and finds free output names. The disk-only
 * existing-file rule here and the queue-wide checks in entry_names.cpp both use
 * FirstFreeNumberedName for their numbered search, each passing its own test of what counts as
 * taken.
 */
#include "queue/output_name.h"

#include <filesystem>

namespace queue {

std::string FileNamePart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(const std::string& fileName) {
  const auto dot = fileName.find_last_of('.');
  // The last dot decides, so "a.tar.gz" gives ".gz".
  return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

std::string WithoutExtension(const std::string& fileName) {
  return fileName.substr(0, fileName.size() - ExtensionOf(fileName).size());
}

std::string ReplaceExtension(const std::string& fileName, const std::string& ext) {
  return WithoutExtension(fileName) + ext;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

namespace {

bool Taken(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as taken. A path that cannot
  // be examined yields an unknown status, which exists() treats as free.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

std::string FirstFreeNumberedName(const std::string& stem, const std::string& ext, long first,
                                  const std::function<bool(const std::string&)>& taken,
                                  const std::function<bool()>& interrupted, std::string* error) {
  // With first = 1 the candidates are _1 to _10000. A name already ending in "_5" starts at 6 and
  // ends at 10005.
  const long last = first + kMaxNumberedNames - 1;
  for (long n = first; n <= last; ++n) {
    // The interrupt check comes before each candidate, so a stop that is already requested gives
    // up before any name is tested.
    if (interrupted && interrupted()) {
      if (error) *error = "Interrupted while looking for a free output name";
      return {};
    }
    if (std::string candidate = stem + "_" + std::to_string(n) + ext; !taken(candidate)) return candidate;
  }
  if (error)
    *error = "No free output name: \"" + stem + ext + "\" and its numbered names _" + std::to_string(first) +
             " to _" + std::to_string(last) + " are all taken";
  return {};
}

std::string ResolveOutputFileName(const std::string& proposed, const std::string& folder,
                                  bool overwrite, const std::function<bool()>& interrupted,
                                  std::string* error) {
  const std::string name = FileNamePart(proposed);
  const std::string ext = ExtensionOf(name);
  // The stem carries the folder, so the candidates tested here are full paths such as
  // "/out/a_1.mp4".
  const std::string stem = JoinPath(folder, WithoutExtension(name));
  // A NUL would cut the name short: every test would ask about another file.
  if ((stem + ext).find('\0') != std::string::npos) {
    if (error) *error = "The output name holds a NUL character";
    return {};
  }
  // Overwriting skips the disk test entirely. The path is re-rooted in folder even when a file is
  // already there.
  if (overwrite || !Taken(stem + ext)) return stem + ext;
  return FirstFreeNumberedName(stem, ext, 1, Taken, interrupted, error);
}

}  // namespace queue
