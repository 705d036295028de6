#include "settings/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace settings {

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

static std::filesystem::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return std::filesystem::temp_directory_path();
}

AppPaths AppPaths::Under(const std::filesystem::path& exeDir, const std::filesystem::path& home) {
  AppPaths p;
  p.iniFile = exeDir / "option.ini";
  p.soundFile = exeDir / "sounds" / "ring001.wav";
  const auto root = home / "Quorvane视频软件";
  p.defaultOutputFolder = (root / "输出").string();
  p.defaultSnapshotFolder = (root / "快照").string();
  return p;
}

AppPaths AppPaths::ForExecutable() { return Under(ExecutableDir(), HomeDir()); }

}  // namespace settings
