/*
 * Reads and writes the SnapShot section of an IniFile: the folder where snapshots go and the
 * picture type. The Resolve functions replace an unusable stored value with a default and write it
 * back. The Write functions store a folder only when it already exists as a directory. When a
 * folder cannot be made, the reason comes back as text in SnapshotFolder.error instead of as an
 * exception.
 */
#include "settings/snapshot_setting.h"

#include <filesystem>

#include "settings/stored_settings.h"

namespace settings {
namespace {

constexpr const char* kSection = "SnapShot";

std::string MakeFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The stored folder is whatever option.ini holds: a failure is a reason to
  // show, never an exception.
  std::error_code statError;
  // The directory test decides success, not the creation call. If the test fails, the creation
  // error is reported first, then the test's own error, then a plain text when neither call set
  // one.
  if (std::filesystem::is_directory(folder, statError)) return {};
  if (!ec) ec = statError;
  return ec ? ec.message() : std::string("Not a folder");
}

}  // namespace

const char* PictureTypeText(PictureType type) {
  switch (type) {
    case PictureType::BMP: return "BMP";
    case PictureType::JPG: return "JPG";
    case PictureType::GIF: return "GIF";
    case PictureType::PNG: return "PNG";
  }
  // Reached only for a value outside the four enumerators, such as one made by a cast; it gives
  // the BMP text.
  return "BMP";
}

SnapshotFolder ResolveSnapshotFolder(IniFile& ini, const std::string& defaultFolder) {
  const std::string stored = ini.ReadString(kSection, "Dir", "Error");
  // A usable stored value is kept even when its folder cannot be created, and only the error is
  // returned. Only a missing, relative or overlong value falls back to the default, which is then
  // written.
  if (IsFolderValue(stored)) return {stored, MakeFolder(stored)};
  SnapshotFolder r{defaultFolder, MakeFolder(defaultFolder)};
  ini.WriteString(kSection, "Dir", defaultFolder);
  return r;
}

PictureType ResolvePictureType(IniFile& ini) {
  const std::string stored = ReadOrRepair(ini, kSection, "Picture", "BMP", {"BMP", "JPG", "GIF", "PNG"});
  for (PictureType t : {PictureType::BMP, PictureType::JPG, PictureType::GIF, PictureType::PNG})
    if (stored == PictureTypeText(t)) return t;
  return PictureType::BMP;
}

void WritePictureType(IniFile& ini, PictureType type) {
  ini.WriteString(kSection, "Picture", PictureTypeText(type));
}

bool WriteSnapshotFolder(IniFile& ini, const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
  ini.WriteString(kSection, "Dir", folder);
  return true;
}

}  // namespace settings
