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

static bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::string ResolveOutputFileName(const std::string& proposed, const std::string& folder,
                                  bool overwrite) {
  const std::string name = FileNamePart(proposed);
  const std::string ext = ExtensionOf(name);
  const std::string stem = JoinPath(folder, WithoutExtension(name));
  if (overwrite || !Exists(stem + ext)) return stem + ext;
  for (long n = 1;; ++n)
    if (const std::string candidate = stem + "_" + std::to_string(n) + ext; !Exists(candidate))
      return candidate;
}

}  // namespace queue
