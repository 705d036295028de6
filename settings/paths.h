// Where the program keeps its files.
//
// option.ini lies beside the executable when it exists there, or when that
// folder is writable and the program is not an installed copy; otherwise it
// lies in the user's configuration folder, $XDG_CONFIG_HOME/quorvane
// (~/.config/quorvane by default). The folder that holds option.ini is the
// settings folder: other files of the user's settings belong beside it.
//
// An installed copy is an executable with the install's data folder
// (<prefix>/share/quorvane for <prefix>/bin) in its place: its folder is
// shared with other programs (or read-only), so it never receives option.ini.
//
// The prompt sound is sounds/ring001.wav beside the executable, else in the
// install's data folder. The default output and snapshot folders lie in the
// user's home. Everything here is plain file-system work, callable from any
// thread; nothing is cached.
#pragma once

#include <filesystem>
#include <string>

namespace settings {

struct AppPaths {
  std::filesystem::path settingsFolder;   // the folder of option.ini
  std::filesystem::path iniFile;          // <settings folder>/option.ini
  std::filesystem::path soundFile;        // <exe dir or data folder>/sounds/ring001.wav
  std::string defaultOutputFolder;        // $HOME/Quorvane视频软件/输出
  std::string defaultSnapshotFolder;      // $HOME/Quorvane视频软件/快照

  // The places for the running executable and user.
  static AppPaths ForExecutable();
  // The places for an executable in exeDir, a home folder and a configuration
  // folder (the XDG one, without "quorvane"). Creates the settings folder when
  // it is the configuration one and does not exist yet.
  static AppPaths For(const std::filesystem::path& exeDir, const std::filesystem::path& home,
                      const std::filesystem::path& configHome);
  // The same with the configuration folder at home/.config (tests, portable use).
  static AppPaths Under(const std::filesystem::path& exeDir, const std::filesystem::path& home);
};

// The folder of the running executable.
std::filesystem::path ExecutableDir();

// The settings folder of the running executable and user (AppPaths::ForExecutable().settingsFolder).
std::filesystem::path SettingsFolder();

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else home/.config.
std::filesystem::path ConfigHome(const std::filesystem::path& home);

// The install's data folder for an executable in exeDir: <prefix>/share/quorvane
// for <prefix>/bin; whether it exists tells an installed copy.
std::filesystem::path InstallDataFolder(const std::filesystem::path& exeDir);

}  // namespace settings
