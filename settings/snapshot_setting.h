// The snapshot folder and picture type in section SnapShot of option.ini,
// read afresh each time they are needed.
#pragma once

#include <string>

#include "settings/ini_file.h"

namespace settings {

enum class PictureType { BMP, JPG, GIF, PNG };

// "BMP", "JPG", "GIF", "PNG": the stored texts.
const char* PictureTypeText(PictureType type);

struct SnapshotFolder {
  std::string folder;
  std::string error;  // the system's reason when the folder could not be made
};

// The stored folder (created with its parents when absent), or the default
// folder, created and written when Dir is missing. Throws IniWriteError.
SnapshotFolder ResolveSnapshotFolder(IniFile& ini, const std::string& defaultFolder);

// The stored type; "BMP" written and used when Picture is missing or not one
// of the four upper-case texts. Throws IniWriteError.
PictureType ResolvePictureType(IniFile& ini);

void WritePictureType(IniFile& ini, PictureType type);
// Writes the folder only when it exists; returns whether it did.
bool WriteSnapshotFolder(IniFile& ini, const std::string& folder);

}  // namespace settings
