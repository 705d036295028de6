/*
 * Tests that WebSiteBase takes the site address from an optional settings file, or falls back to
 * the built-in address, and that the home and help page URLs are built from that base. Each case
 * uses its own fresh temporary folder.
 */
#include "settings/web_site.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

using namespace settings;

TEST(WebSite, TheBuiltInAddressServesWithoutASettingsFile) {
  EXPECT_EQ(WebSiteBase(nullptr), "http://www.quorvane.com");
  TempDir dir;
  // The file is never created, so this checks the fallback for a missing file.
  IniFile absent(dir / "option.ini");
  EXPECT_EQ(WebSiteBase(&absent), "http://www.quorvane.com");
  EXPECT_FALSE(absent.Exists()) << "reading the address never writes";
}

// Accepted overrides lose trailing slashes, even repeated ones. Values without an http or https
// scheme or a host, or with spaces, user info or quote characters, fall back.
TEST(WebSite, AnOverrideIsUsedOnlyWhenItIsAPlainWebAddress) {
  struct Case {
    const char* stored;
    const char* base;
  } cases[] = {
      {"https://example.org", "https://example.org"},
      {"http://example.org/", "http://example.org"},
      {"http://example.org:8080/zh//", "http://example.org:8080/zh"},
      {"", "http://www.quorvane.com"},
      {"Error", "http://www.quorvane.com"},
      {"www.example.org", "http://www.quorvane.com"},
      {"file:///etc/passwd", "http://www.quorvane.com"},
      {"javascript:alert(1)", "http://www.quorvane.com"},
      {"http://", "http://www.quorvane.com"},
      {"http:///path", "http://www.quorvane.com"},
      {"http://exa mple.org", "http://www.quorvane.com"},
      {"http://user@evil.example", "http://www.quorvane.com"},
      {"http://example.org/\"&calc", "http://www.quorvane.com"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TempDir dir;
    // The value is stored as key site in section web.
    const std::string text = std::string("[web]\nsite=") + c.stored + "\n";
    IniFile ini(dir.Write("option.ini", text));
    EXPECT_EQ(WebSiteBase(&ini), c.base);
    // Comparing the whole text catches any rewrite of the file, not just a changed key.
    EXPECT_EQ(TempDir::Read(ini.Path()), text) << "the key is only read";
  }
}

TEST(WebSite, HomeAndHelpPagesHangOffTheBase) {
  EXPECT_EQ(HomePageUrl("http://www.quorvane.com"), "http://www.quorvane.com");
  EXPECT_EQ(HelpPageUrl("http://www.quorvane.com"), "http://www.quorvane.com/help.html");
  // A trailing slash on the base is not doubled.
  EXPECT_EQ(HelpPageUrl("https://example.org/"), "https://example.org/help.html");
}
