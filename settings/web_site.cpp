/*
 * Builds the web site addresses. WebSiteBase reads the [Web] Site override, strips trailing
 * slashes and keeps it only when IsWebSiteAddress accepts it; otherwise it uses the built-in
 * default. The page helpers strip the base again before appending, so a base passed in from
 * elsewhere is handled the same way.
 */
#include "settings/web_site.h"

namespace settings {

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  // rfind starting at position 0 can match only at index 0, so this is a prefix test.
  return text.rfind(prefix, 0) == 0;
}

std::string WithoutTrailingSlashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

bool IsWebSiteAddress(const std::string& text) {
  std::size_t hostStart;
  if (StartsWith(text, "http://"))
    hostStart = 7;
  else if (StartsWith(text, "https://"))
    hostStart = 8;
  else
    return false;
  // The character check covers the whole text, scheme included, before the host is cut out.
  for (unsigned char c : text)
    if (c <= ' ' || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\') return false;
  const std::size_t hostEnd = text.find_first_of("/?#", hostStart);
  const std::string host = text.substr(hostStart, hostEnd == std::string::npos ? std::string::npos
                                                                               : hostEnd - hostStart);
  // The host is the text between the scheme and the first '/', '?' or '#'. It must be non-empty
  // and must not hold '@', so a user@host form is refused.
  return !host.empty() && host.find('@') == std::string::npos;
}

std::string WebSiteBase(const IniFile* ini) {
  if (ini) {
    const std::string site = WithoutTrailingSlashes(ini->ReadString("Web", "Site", ""));
    if (IsWebSiteAddress(site)) return site;
  }
  return kDefaultWebSite;
}

std::string HomePageUrl(const std::string& base) { return WithoutTrailingSlashes(base); }

std::string HelpPageUrl(const std::string& base) { return WithoutTrailingSlashes(base) + "/help.html"; }

}  // namespace settings
