/*
 * Tests NaturalLess and GetFilenames, which lists the files of one folder in that natural order.
 */
#include "queue/file_filters.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

using namespace queue;

TEST(FolderOrder, NamesSortAsFileManagersShowThem) {
  // Digit runs compare by value (9 before 10, 01 level with 1), and letters compare without case
  // first. A shorter prefix comes first, digits come before letters, and an uppercase letter
  // breaks a case-only tie.
  const std::vector<std::pair<const char*, const char*>> before = {
      {"clip2.avi", "clip10.avi"}, {"clip9.avi", "clip10.avi"}, {"a.wav", "B.wav"},
      {"b.wav", "C.wav"},          {"track 1.mp3", "track 01b.mp3"}, {"x01.wav", "x2.wav"},
      {"A.wav", "a.wav"},          {"song.mp3", "song1.mp3"},        {"9.mp3", "a.mp3"},
      {"第1集.mp4", "第2集.mp4"},  {"第2集.mp4", "第10集.mp4"},
  };
  for (const auto& [a, b] : before) {
    EXPECT_TRUE(NaturalLess(a, b)) << a << " < " << b;
    EXPECT_FALSE(NaturalLess(b, a)) << b << " < " << a;
  }
  EXPECT_FALSE(NaturalLess("same.wav", "same.wav"));
  // Names level in the natural order still come in one fixed order.
  EXPECT_NE(NaturalLess("x1.wav", "x01.wav"), NaturalLess("x01.wav", "x1.wav"));
}

TEST(FolderOrder, AFolderIsListedInNaturalOrderWithoutItsSubfolders) {
  TempDir dir;
  for (const char* name : {"clip10.wav", "Clip2.wav", "clip1.wav", "b.wav", ".hidden.wav"})
    dir.Write(std::string("f/") + name, "x");
  // A directory with a file-like name is left out, while the dot-file is listed.
  std::filesystem::create_directories(dir / "f" / "clip3.wav");
  std::vector<std::string> names;
  for (const std::string& f : GetFilenames((dir / "f").string())) names.push_back(f.substr(f.rfind('/') + 1));
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.wav", "b.wav", "clip1.wav", "Clip2.wav", "clip10.wav"}));
  EXPECT_TRUE(GetFilenames((dir / "absent").string()).empty());
}
