#include "queue/output_name.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

using namespace queue;

TEST(OutputName, ExtensionsActOnTheLastDotOfTheFileName) {
  EXPECT_EQ(ReplaceExtension("song.wav", ".mp3"), "song.mp3");
  EXPECT_EQ(ReplaceExtension("my.clip.mp4", ".avi"), "my.clip.avi");
  EXPECT_EQ(ReplaceExtension("track", ".mp3"), "track.mp3");
  EXPECT_EQ(FileNamePart("/a.b/c/track"), "track");
  EXPECT_EQ(ExtensionOf("song"), "");
  EXPECT_EQ(WithoutExtension("a.b.flac"), "a.b");
}

TEST(OutputName, NumbersAroundExistingFilesUnlessOverwriting) {
  TempDir dir;
  const std::string folder = dir.path().string();
  const std::string proposed = folder + "/song.mp3";
  EXPECT_EQ(ResolveOutputFileName(proposed, folder, false), folder + "/song.mp3");
  dir.Write("song.mp3", "x");
  dir.Write("song_1.mp3", "x");
  EXPECT_EQ(ResolveOutputFileName(proposed, folder, false), folder + "/song_2.mp3");
  EXPECT_EQ(ResolveOutputFileName(proposed, folder, true), folder + "/song.mp3");
  // Gaps are filled: the first free number wins.
  dir.Write("song_3.mp3", "x");
  EXPECT_EQ(ResolveOutputFileName(proposed, folder, false), folder + "/song_2.mp3");
  // The proposed path is re-rooted in the folder given.
  EXPECT_EQ(ResolveOutputFileName("/elsewhere/track", folder, false), folder + "/track");
}

// The search for a free name ends: after kMaxNumberedNames taken names, or
// at once when interrupted, with an empty result and the reason. A NUL in
// the folder (which would make every name look taken) is refused outright.
TEST(OutputName, TheSearchForAFreeNameIsBoundedAndInterruptible) {
  TempDir dir;
  const std::string folder = dir.path().string();
  dir.Write("song.mp3", "x");
  for (long n = 1; n <= kMaxNumberedNames; ++n) std::ofstream(folder + "/song_" + std::to_string(n) + ".mp3");
  std::string error;
  EXPECT_EQ(ResolveOutputFileName(folder + "/song.mp3", folder, false, {}, &error), "");
  EXPECT_NE(error.find("No free output name"), std::string::npos) << error;

  int asked = 0;
  error.clear();
  EXPECT_EQ(ResolveOutputFileName(folder + "/song.mp3", folder, false, [&] { return ++asked > 5; }, &error), "");
  EXPECT_EQ(asked, 6);
  EXPECT_NE(error.find("Interrupted"), std::string::npos) << error;

  error.clear();
  const std::string cut = std::string("/tmp\0junk", 9);
  EXPECT_EQ(ResolveOutputFileName(cut + "/a.mp3", cut, false, {}, &error), "");
  EXPECT_NE(error.find("NUL"), std::string::npos) << error;

  // Anything under a name takes it, a link to nothing too.
  std::filesystem::create_symlink(dir / "nowhere", dir / "clip.mp4");
  EXPECT_EQ(ResolveOutputFileName(folder + "/clip.mp4", folder, false), folder + "/clip_1.mp4");
}
