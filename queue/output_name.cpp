#include "queue/output_name.h"

#include <filesystem>

namespace queue {

std::string FileNamePart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(const std::string& fileName) {
  const auto dot = fileName.find_last_of('.');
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
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

std::string ResolveOutputFileName(const std::string& proposed, const std::string& folder,
                                  bool overwrite, const std::function<bool()>& interrupted,
                                  std::string* error) {
  const std::string name = FileNamePart(proposed);
  const std::string ext = ExtensionOf(name);
  const std::string stem = JoinPath(folder, WithoutExtension(name));
  const auto giveUp = [error](std::string why) {
    if (error) *error = std::move(why);
    return std::string();
  };
  // A NUL would cut the name short: every test would ask about another file.
  if ((stem + ext).find('\0') != std::string::npos) return giveUp("The output name holds a NUL character");
  if (overwrite || !Taken(stem + ext)) return stem + ext;
  for (long n = 1; n <= kMaxNumberedNames; ++n) {
    if (interrupted && interrupted()) return giveUp("Interrupted while looking for a free output name");
    if (const std::string candidate = stem + "_" + std::to_string(n) + ext; !Taken(candidate)) return candidate;
  }
  return giveUp("No free output name: \"" + stem + ext + "\" and its numbered names up to _" +
                std::to_string(kMaxNumberedNames) + " are all taken");
}

}  // namespace queue
