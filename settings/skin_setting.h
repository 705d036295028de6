// The stored skin choice: SetSkin in section Skin of option.ini. The window's
// Button3Click (read at start-up), Button4Click (write) and N23Click (choose)
// call these. Writes may throw IniWriteError ("Unable to write to …"); the
// caller shows it and the operation stops there, as for every other key.
// GUI thread only: applying a skin restyles the application.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "settings/ini_file.h"

namespace settings {

// SetSkin as a skin index: a decimal integer with an optional sign, nothing
// else; std::nullopt for anything that is not one (text, "3a", too large).
std::optional<int> ParseSkinIndex(const std::string& text);

// Start-up read (Button3Click). Always leaves a skin applied. Returns the index
// in force afterwards.
//  - no option.ini: writes SetSkin=0, the index in force (1 at start-up) stays;
//  - SetSkin missing, empty, "Error" or not a decimal integer: writes 0, uses 0;
//  - SetSkin within 0..6: uses it;
//  - SetSkin outside 0..6: the index in force stays and the file keeps its value.
int ReadStoredSkin(IniFile& ini);

// Writes the index in force (Button4Click).
void WriteStoredSkin(IniFile& ini);

// Asks the user for a skin, given the index in force; std::nullopt = cancelled.
using AskSkin = std::function<std::optional<int>(int current)>;

// Choose skin (N23Click): asks; a confirmed choice is applied at once; in every
// case the index then in force is written. Returns that index.
int ChooseSkin(IniFile& ini, const AskSkin& ask);

}  // namespace settings
