// Where the program keeps its files: option.ini and sounds/ beside the
// executable, the default output and snapshot folders in the user's home.
#pragma once

#include <filesystem>
#include <string>

namespace settings {

struct AppPaths {
  std::filesystem::path iniFile;          // <exe dir>/option.ini
  std::filesystem::path soundFile;        // <exe dir>/sounds/ring001.wav
  std::string defaultOutputFolder;        // $HOME/Quorvane视频软件/输出
  std::string defaultSnapshotFolder;      // $HOME/Quorvane视频软件/快照

  // The places for the running executable.
  static AppPaths ForExecutable();
  // The same layout under one folder (tests, portable use).
  static AppPaths Under(const std::filesystem::path& exeDir, const std::filesystem::path& home);
};

// The folder of the running executable.
std::filesystem::path ExecutableDir();

}  // namespace settings
