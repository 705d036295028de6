/*
 * Links SetSkin in option.ini to the skins module's current index. Reading parses and applies the
 * stored index, writing stores the index in force, and choosing asks, applies and then writes.
 * Each function returns skins::CurrentSkin(), so callers see the index really in force even when
 * ApplySkin refused the stored one.
 */
#include "settings/skin_setting.h"

#include <charconv>

#include "settings/skins.h"
#include "settings/stored_settings.h"

namespace settings {

namespace {
constexpr const char* kSection = "Skin";
constexpr const char* kKey = "SetSkin";
}  // namespace

std::optional<int> ParseSkinIndex(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;  // from_chars takes '-' only
  // One leading '+' is skipped. A second sign, or a '-' after a '+', is rejected: "+-3" and "++3"
  // fail, while "-3" parses.
  if (first == last || *first == '+' || (*first == '-' && first != text.data())) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value, 10);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

int ReadStoredSkin(IniFile& ini) {
  skins::EnsureSkinApplied();
  if (!ini.Exists()) {
    ini.WriteString(kSection, kKey, "0");
    return skins::CurrentSkin();
  }
  const std::string stored = ini.ReadString(kSection, kKey, "Error");
  const std::optional<int> index = IsMissing(stored) ? std::nullopt : ParseSkinIndex(stored);
  if (index) {
    skins::ApplySkin(*index);  // outside 0..6 it changes nothing
    return skins::CurrentSkin();
  }
  ini.WriteString(kSection, kKey, "0");
  skins::ApplySkin(0);
  return skins::CurrentSkin();
}

void WriteStoredSkin(IniFile& ini) {
  ini.WriteString(kSection, kKey, std::to_string(skins::CurrentSkin()));
}

int ChooseSkin(IniFile& ini, const AskSkin& ask) {
  if (ask) {
    if (const std::optional<int> chosen = ask(skins::CurrentSkin())) skins::ApplySkin(*chosen);
  }
  WriteStoredSkin(ini);
  return skins::CurrentSkin();
}

}  // namespace settings
