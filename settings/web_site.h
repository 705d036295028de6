// The product's web site: one base address (scheme and host), kept here and
// nowhere else. option.ini may override it ([Web] Site=...); the program only
// reads that key, it never writes it.
#pragma once

#include <string>

#include "settings/ini_file.h"

namespace settings {

inline constexpr const char* kDefaultWebSite = "http://www.quorvane.com";

// The base address in force: the override when it is a plain http(s) address
// with a host, else kDefaultWebSite. Trailing slashes are dropped. `ini` may be
// null (no settings file at hand).
std::string WebSiteBase(const IniFile* ini);

// Whether text is an address the program may hand to the browser as its web
// site: http:// or https://, a host, no blanks or control characters.
bool IsWebSiteAddress(const std::string& text);

// The home page is the base alone; the help page is base + "/help.html".
std::string HomePageUrl(const std::string& base);
std::string HelpPageUrl(const std::string& base);

}  // namespace settings
