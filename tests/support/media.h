// Small media files for tests, made with the ffmpeg command line from its
// own test sources (picture pattern, sine tone). Tests only: the program
// itself never runs ffmpeg.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testmedia {

inline void MakeParent(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
}

inline bool Run(const std::string& args) {
  const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A clip with picture and sound: seconds long, size "WxH", rate fps.
inline std::filesystem::path Clip(const std::filesystem::path& path, double seconds = 1.0,
                                  const std::string& size = "160x120", int fps = 25) {
  MakeParent(path);
  const std::string s = std::to_string(seconds);
  if (!Run("-f lavfi -i testsrc=duration=" + s + ":size=" + size + ":rate=" + std::to_string(fps) +
           " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + s +
           " -c:v mpeg4 -q:v 5 -c:a aac -b:a 64k -shortest \"" + path.string() + "\""))
    std::abort();
  return path;
}

// A tone without picture, as WAV (or whatever the extension says).
inline std::filesystem::path Tone(const std::filesystem::path& path, double seconds = 1.0,
                                  int rate = 44100, int channels = 2) {
  MakeParent(path);
  if (!Run("-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) +
           ":duration=" + std::to_string(seconds) + " -ac " + std::to_string(channels) + " \"" +
           path.string() + "\""))
    std::abort();
  return path;
}

}  // namespace testmedia
