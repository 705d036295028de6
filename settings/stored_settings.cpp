/*
 * Implements the checks and the read-repair-write rules for option.ini. IsMissing and
 * IsFolderValue judge a raw value. ReadOrRepair writes a default back over any value they reject.
 * The output-folder and options functions build on these. Each read uses "Error" as its fallback,
 * so an absent key and a stored "Error" are treated alike.
 */
#include "settings/stored_settings.h"

#include <climits>
#include <cstdint>
#include <filesystem>

namespace settings {
namespace {

constexpr const char* kOutPath = "OutPath";
constexpr const char* kOptions = "Options";

void CreateFolder(const std::string& folder) {
  std::error_code ec;  // a folder that cannot be made is still used
  std::filesystem::create_directories(folder, ec);
}

std::string DefaultOutputFolder(IniFile& ini, const std::string& folder) {
  CreateFolder(folder);
  ini.WriteString(kOutPath, kOutPath, folder);
  return folder;
}

// Callers pass only values that ReadOrRepair has checked against a list of one-digit texts, so
// value[0] exists; for example "3" gives 3.
int Digit(const std::string& value) { return value[0] - '0'; }

}  // namespace

bool IsMissing(const std::string& value) {
  if (value.empty() || value == "Error") return true;
  for (size_t i = 0; i < value.size();) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c == 0x7f) return true;
    // UTF-8: the length of the sequence from its first byte, then its
    // continuation bytes; overlong forms and surrogates are no text.
    const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > value.size()) return true;
    // 0x7F >> length keeps the payload bits of the first byte. For the bytes C3 A9: C3 >> 5 is 6,
    // so the length is 2, and the code starts as C3 & 0x1F = 3. The loop then computes 3 << 6 |
    // 0x29 = 0xE9, which is accepted.
    uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(value[i + k]);
      if ((b & 0xC0) != 0x80) return true;
      code = code << 6 | (b & 0x3F);
    }
    // least[] is indexed by the sequence length. The overlong pair C0 80 decodes to 0, which is
    // below 0x80, so it is rejected as missing.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return true;
    i += length;
  }
  return false;
}

bool IsFolderValue(const std::string& value) {
  // front() is reached only after IsMissing has ruled out an empty value. PATH_MAX counts the
  // terminating NUL, so the length must be strictly less than it.
  return !IsMissing(value) && value.front() == '/' && value.size() < PATH_MAX;
}

std::string ReadOrRepair(IniFile& ini, const std::string& section, const std::string& key,
                         const std::string& fallbackDefault,
                         std::initializer_list<const char*> allowed) {
  const std::string value = ini.ReadString(section, key, "Error");
  bool ok = !IsMissing(value);
  // An empty allowed list skips the membership test, so any present value is kept.
  if (ok && allowed.size() > 0) {
    ok = false;
    for (const char* a : allowed) ok = ok || value == a;
  }
  if (ok) return value;
  ini.WriteString(section, key, fallbackDefault);
  return fallbackDefault;
}

std::string ReadOutputFolder(IniFile& ini, const std::string& defaultFolder) {
  if (!ini.Exists()) return DefaultOutputFolder(ini, defaultFolder);
  const std::string stored = ini.ReadString(kOutPath, kOutPath, "Error");
  if (!IsFolderValue(stored)) return DefaultOutputFolder(ini, defaultFolder);
  // The stored folder is returned even when creating it fails, because CreateFolder discards the
  // error.
  CreateFolder(stored);
  return stored;
}

std::string PeekOutputFolder(const IniFile& ini, const std::string& defaultFolder) {
  const std::string stored = ini.ReadString(kOutPath, kOutPath, "Error");
  return IsFolderValue(stored) ? stored : defaultFolder;
}

bool WriteOutputFolder(IniFile& ini, const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
  ini.WriteString(kOutPath, kOutPath, folder);
  return true;
}

StoredOptions ReadOptions(IniFile& ini) {
  StoredOptions o;
  const std::string count = ini.ReadString(kOptions, "Thread_Count", "Error");
  // Only a value other than "0" or "1" is rewritten. The value read has no other effect, since
  // threadCount is set to 1 below whatever was stored.
  if (count != "0" && count != "1") ini.WriteString(kOptions, "Thread_Count", "0");
  o.threadCount = 1;
  o.afterDone = Digit(ReadOrRepair(ini, kOptions, "After_Done", "0", {"0", "1", "2", "3"}));
  o.threadPriority =
      Digit(ReadOrRepair(ini, kOptions, "Thread_Priority", "3", {"0", "1", "2", "3"}));
  o.overwriteFile = Digit(ReadOrRepair(ini, kOptions, "Overwrite_File", "1", {"0", "1"}));
  o.showPreview = ReadOrRepair(ini, kOptions, "Show_Preview", "0", {"0", "1"}) == "1";
  return o;
}

void WriteOptions(IniFile& ini, const OptionsToWrite& o) {
  // When multiThread is false, Thread_Count keeps its stored value. The -1 guards skip any group
  // with no selection. Show_Preview is written every time.
  if (o.multiThread) ini.WriteString(kOptions, "Thread_Count", o.threadCountText);
  if (o.afterDone >= 0) ini.WriteString(kOptions, "After_Done", std::to_string(o.afterDone));
  ini.WriteString(kOptions, "Show_Preview", o.showPreview ? "1" : "0");
  if (o.threadPriority >= 0)
    ini.WriteString(kOptions, "Thread_Priority", std::to_string(o.threadPriority));
  if (o.overwriteFile >= 0)
    ini.WriteString(kOptions, "Overwrite_File", std::to_string(o.overwriteFile));
}

}  // namespace settings
