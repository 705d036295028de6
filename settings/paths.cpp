/*
 * Derives the program's file locations from the executable's folder, the home folder and the
 * configuration folder. AppPaths::For does the work: it picks the settings folder, creating
 * configHome/quorvane when that folder is chosen, and then the sound file. ForExecutable and Under
 * differ only in the home and configuration folders they pass in.
 */
#include "settings/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#ifndef QV_DATA_FROM_BIN
// This is the data folder relative to the executable's folder, and the build may define another.
// For an executable in /usr/bin, normalising gives /usr/share/quorvane.
#define QV_DATA_FROM_BIN "../share/quorvane"
#endif

namespace settings {
namespace {

std::filesystem::path HomeDir() {
  // An empty HOME counts as unset. The password entry comes next, and the temporary folder is the
  // last resort.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return std::filesystem::temp_directory_path();
}

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  // symlink_status does not follow a link, so even a dangling option.ini link keeps the
  // executable's folder as the settings folder.
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

bool IsInstalledCopy(const std::filesystem::path& exeDir) {
  std::error_code ec;
  return std::filesystem::is_directory(InstallDataFolder(exeDir), ec);
}

std::filesystem::path ChooseSettingsFolder(const std::filesystem::path& exeDir,
                                           const std::filesystem::path& configHome) {
  if (Exists(exeDir / "option.ini")) return exeDir;
  // Creating option.ini there needs both write and search permission on the folder.
  if (!IsInstalledCopy(exeDir) && access(exeDir.c_str(), W_OK | X_OK) == 0) return exeDir;
  const auto folder = configHome / "quorvane";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);  // a failure shows at the first write
  return folder;
}

std::filesystem::path ChooseSound(const std::filesystem::path& exeDir) {
  const auto relative = std::filesystem::path("sounds") / "ring001.wav";
  std::error_code ec;
  if (std::filesystem::is_regular_file(exeDir / relative, ec)) return exeDir / relative;
  const auto installed = InstallDataFolder(exeDir) / relative;
  if (std::filesystem::is_regular_file(installed, ec)) return installed;
  return exeDir / relative;  // missing: the sound is silently not played
}

}  // namespace

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path ConfigHome(const std::filesystem::path& home) {
  // XDG base directories: a relative value is invalid and ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
  return home / ".config";
}

std::filesystem::path InstallDataFolder(const std::filesystem::path& exeDir) {
  return (exeDir / QV_DATA_FROM_BIN).lexically_normal();
}

AppPaths AppPaths::For(const std::filesystem::path& exeDir, const std::filesystem::path& home,
                       const std::filesystem::path& configHome) {
  AppPaths p;
  p.settingsFolder = ChooseSettingsFolder(exeDir, configHome);
  p.iniFile = p.settingsFolder / "option.ini";
  p.soundFile = ChooseSound(exeDir);
  const auto root = home / "Quorvane视频软件";
  p.defaultOutputFolder = (root / "输出").string();
  p.defaultSnapshotFolder = (root / "快照").string();
  return p;
}

AppPaths AppPaths::Under(const std::filesystem::path& exeDir, const std::filesystem::path& home) {
  return For(exeDir, home, home / ".config");
}

AppPaths AppPaths::ForExecutable() {
  const auto home = HomeDir();
  return For(ExecutableDir(), home, ConfigHome(home));
}

std::filesystem::path SettingsFolder() { return AppPaths::ForExecutable().settingsFolder; }

}  // namespace settings
