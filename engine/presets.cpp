/*
 * Turns a preset name into encoder options. The built-in x264 default set is appended as it is.
 * Any other name is found as a file, by its own path or in the preset folders, read whole and
 * parsed as name=value lines into the caller's list.
 */
#include "engine/presets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/messages.h"
#include "engine/x264_preset.h"

namespace fs = std::filesystem;

namespace {

// Folders are searched in this order. An unset environment variable leaves its folder out, and the
// system folder is always searched last.
std::vector<fs::path> PresetFolders() {
  std::vector<fs::path> dirs;
  if (const char* d = std::getenv("FFMPEG_DATADIR")) dirs.emplace_back(d);
  if (const char* h = std::getenv("HOME")) dirs.emplace_back(fs::path(h) / ".ffmpeg");
  dirs.emplace_back("/usr/share/ffmpeg");
  return dirs;
}

fs::path FindPresetFile(const std::string& preset, const std::string& codecName) {
  std::error_code ec;
  // A name that is itself an existing file wins. A name containing a slash is only ever taken as a
  // path and is never looked up in the folders.
  if (fs::is_regular_file(preset, ec)) return preset;
  if (preset.find('/') != std::string::npos) return {};
  // In each folder the codec's own file comes before the plain one: preset fast for libx264 tries
  // libx264-fast.ffpreset, then fast.ffpreset.
  for (const fs::path& dir : PresetFolders())
    for (const std::string& name : {codecName + "-" + preset + ".ffpreset", preset + ".ffpreset"})
      if (fs::is_regular_file(dir / name, ec)) return dir / name;
  return {};
}

}  // namespace

bool ResolvePreset(const std::string& preset, const std::string& codecName, av::OptionList* out,
                   std::string* error) {
  if (preset == kX264DefaultPreset) {
    const av::OptionList lines = X264DefaultOptions();
    out->insert(out->end(), lines.begin(), lines.end());
    return true;
  }
  const fs::path file = FindPresetFile(preset, codecName);
  std::ifstream in;
  // An empty path leaves the stream closed, so a missing file and an unreadable one give the same
  // message.
  if (!file.empty()) in.open(file);
  if (!in.is_open()) {
    *error = msg::PresetNotFound(preset);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string bad;
  if (!av::ParseOptionLines(text.str(), *out, &bad)) {
    *error = "Invalid line \"" + bad + "\" in preset file \"" + file.string() + "\"";
    return false;
  }
  return true;
}
