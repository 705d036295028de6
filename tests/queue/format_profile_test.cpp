/*
 * Checks that LoadFormatProfile fills WorkingFields for a category position and format index. It
 * returns the format code plus 100 and proposes the input's name with the format's extension in
 * the given folder. It numbers names that are already taken unless overwriting. On an unknown
 * position it resets the fields but keeps the input path, and returns -1.
 */
#include "queue/format_profile.h"

#include <gtest/gtest.h>

#include "catalogue/formats.h"
#include "catalogue/profiles.h"
#include "tests/support/temp_dir.h"

using namespace queue;

TEST(FormatProfile, EveryFormatProposesAnOutputPathWithItsExtension) {
  TempDir dir;
  const std::string folder = dir.path().string();
  for (const auto& e : catalogue::AllFormats()) {
    SCOPED_TRACE(e.format->title);
    catalogue::WorkingFields w;
    w.Video_AddFileName = "/in/clip.avi";
    const int trant = LoadFormatProfile(w, e.category->position, e.format->index, folder, false);
    EXPECT_EQ(trant, e.formatCode() + 100);
    const std::string ext = catalogue::ExtensionFromTitle(e.format->title);
    EXPECT_EQ(w.Video_OutPutFileName, folder + "/clip" + ext);
    EXPECT_EQ(w.Video_DisableVideo, e.category->audio);
  }
}

TEST(FormatProfile, TakenNamesGetANumberAndUnknownPositionsOnlyReset) {
  TempDir dir;
  const std::string folder = dir.path().string();
  dir.Write("clip.mp4", "x");
  dir.Write("clip_1.mp4", "x");
  catalogue::WorkingFields w;
  w.Video_AddFileName = "/in/clip.avi";
  // clip.mp4 and clip_1.mp4 exist, so the first free numbered name is clip_2.mp4.
  EXPECT_EQ(LoadFormatProfile(w, 2, 0, folder, false), 1100);  // group 10, format 0
  EXPECT_EQ(w.Video_OutPutFileName, folder + "/clip_2.mp4");
  EXPECT_EQ(LoadFormatProfile(w, 2, 0, folder, true), 1100);
  EXPECT_EQ(w.Video_OutPutFileName, folder + "/clip.mp4");

  // A stale value shows that the reset really clears the fields.
  w.Video_VideoCodec = "stale";
  EXPECT_EQ(LoadFormatProfile(w, 2, 9, folder, false), -1);
  EXPECT_EQ(w.Video_VideoCodec, "");
  EXPECT_EQ(w.Video_AddFileName, "/in/clip.avi");
}
