#include "queue/output_name.h"

#include <gtest/gtest.h>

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
