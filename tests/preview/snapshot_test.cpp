/*
 * Drives TakeSnapshot against a scratch folder and an IniFile. The folder is made on demand. The
 * folder and picture type are settled into the ini's SnapShot section, with BMP as the default
 * type. Files are named base_N with the first free N. A folder that cannot be made gives an error
 * only when there is a picture to save; with no picture the keys are still written and nothing is
 * reported.
 */
#include "preview/snapshot.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/temp_dir.h"

using namespace preview;

namespace {

// Builds a w×h frame of three RGB bytes a pixel, filled with the byte pattern i*7 wrapped to 8
// bits so that the picture is not uniform.
TVideoFrame Picture(int w, int h) {
  TVideoFrame f{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
  for (size_t i = 0; i < f.Rgb.size(); ++i) f.Rgb[i] = static_cast<uint8_t>(i * 7);
  return f;
}

}  // namespace

TEST(Snapshot, AFirstSnapshotMakesTheFolderAndKeysAndSavesABmp) {
  TempDir dir;
  settings::IniFile ini(dir / "option.ini");
  const std::string folder = (dir / "home/快照").string();
  // Starts at -1 so that the check below proves the callback ran and reported the type that was
  // actually used.
  int shown = -1;
  const SnapshotResult r = TakeSnapshot(ini, folder, Picture(64, 48), "/videos/song.avi",
                                        [&](settings::PictureType t) { shown = int(t); });
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.path.toStdString(), folder + "/song_1.bmp");
  EXPECT_EQ(shown, int(settings::PictureType::BMP));
  const QImage back(r.path);
  EXPECT_EQ(back.size(), QSize(64, 48));
  EXPECT_EQ(ini.ReadString("SnapShot", "Dir", ""), folder);
  EXPECT_EQ(ini.ReadString("SnapShot", "Picture", ""), "BMP");
}

TEST(Snapshot, TheStoredTypeAndTheFirstFreeNumberAreUsed) {
  TempDir dir;
  const std::string folder = dir.path().string();
  // The stored Dir and Picture win over the folder argument, so "/unused" is never touched. The
  // existing _1 and _3 leave _2 as the first gap; once _2 is written, the next free number is 4.
  settings::IniFile ini(dir.Write("option.ini", "[SnapShot]\nDir=" + folder + "\nPicture=PNG\n"));
  dir.Write("my.clip_1.png", "x");
  dir.Write("my.clip_3.png", "x");
  EXPECT_EQ(TakeSnapshot(ini, "/unused", Picture(8, 8), "/v/my.clip.mp4", {}).path.toStdString(),
            folder + "/my.clip_2.png");
  EXPECT_EQ(TakeSnapshot(ini, "/unused", Picture(8, 8), "/v/my.clip.mp4", {}).path.toStdString(),
            folder + "/my.clip_4.png");
}

TEST(Snapshot, NoPictureWritesNothingButStillSettlesTheSettings) {
  TempDir dir;
  settings::IniFile ini(dir / "option.ini");
  const std::string folder = (dir / "snaps").string();
  const SnapshotResult r = TakeSnapshot(ini, folder, TVideoFrame{}, "/a/voice.mp3", {});
  EXPECT_TRUE(r.path.isEmpty());
  EXPECT_TRUE(r.error.isEmpty());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_EQ(ini.ReadString("SnapShot", "Picture", ""), "BMP");
}

TEST(Snapshot, NoPictureAndAFolderThatCannotBeMadeSaysNothing) {
  TempDir dir;
  // Writing a regular file and then asking for a folder beneath it makes the folder's creation
  // fail.
  const std::string blocked = (dir.Write("file", "x") / "snaps").string();
  settings::IniFile ini(dir.Write("option.ini", "[SnapShot]\nDir=" + blocked + "\n"));
  const SnapshotResult r = TakeSnapshot(ini, "/unused", TVideoFrame{}, "/a/voice.mp3", {});
  EXPECT_TRUE(r.path.isEmpty());
  EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
  EXPECT_EQ(ini.ReadString("SnapShot", "Picture", ""), "BMP") << "the keys are settled all the same";
}

TEST(Snapshot, AFolderThatCannotBeMadeEndsWithTheReason) {
  TempDir dir;
  const std::string blocked = (dir.Write("file", "x") / "snaps").string();
  settings::IniFile ini(dir.Write("option.ini", "[SnapShot]\nDir=" + blocked + "\n"));
  const SnapshotResult r = TakeSnapshot(ini, "/unused", Picture(8, 8), "/a/b.avi", {});
  EXPECT_TRUE(r.path.isEmpty());
  EXPECT_TRUE(r.error.startsWith(QString::fromStdString(blocked))) << r.error.toStdString();
}
