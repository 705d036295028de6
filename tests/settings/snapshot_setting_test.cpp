/*
 * Tests the snapshot settings in the [SnapShot] section. ResolveSnapshotFolder returns the stored
 * or default folder with an error text, creates the folder, and writes the default when none is
 * stored. ResolvePictureType keeps PNG and GIF and writes BMP for any other value.
 * WriteSnapshotFolder stores only a folder that exists; WritePictureType stores the type.
 */
#include "settings/snapshot_setting.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

using namespace settings;

TEST(SnapshotSetting, AFirstSnapshotCreatesAndStoresTheDefaults) {
  TempDir dir;
  IniFile ini(dir / "option.ini");
  const std::string def = (dir / "home/快照").string();
  const SnapshotFolder f = ResolveSnapshotFolder(ini, def);
  EXPECT_EQ(f.folder, def);
  EXPECT_EQ(f.error, "");
  EXPECT_TRUE(std::filesystem::is_directory(def));
  EXPECT_EQ(ResolvePictureType(ini), PictureType::BMP);
  // The keys follow the call order: Dir, then Picture.
  EXPECT_EQ(TempDir::Read(ini.Path()), "[SnapShot]\nDir=" + def + "\nPicture=BMP\n");
}

TEST(SnapshotSetting, StoredValuesAreUsedAndBadOnesRepaired) {
  struct Case {
    const char* picture;
    PictureType type;
    const char* stored;  // what the file holds afterwards
  } cases[] = {{"PNG", PictureType::PNG, "PNG"}, {"GIF", PictureType::GIF, "GIF"},
               {"jpg", PictureType::BMP, "BMP"}, {"", PictureType::BMP, "BMP"},
               {"Error", PictureType::BMP, "BMP"}, {"TIFF", PictureType::BMP, "BMP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    TempDir dir;
    IniFile ini(dir.Write("option.ini", std::string("[SnapShot]\nPicture=") + c.picture + "\n"));
    EXPECT_EQ(ResolvePictureType(ini), c.type);
    EXPECT_EQ(ini.ReadString("SnapShot", "Picture", ""), c.stored);
  }
}

TEST(SnapshotSetting, ADeletedFolderIsMadeAgainAndAnImpossibleOneGivesAReason) {
  TempDir dir;
  const std::string stored = (dir / "gone/again").string();
  IniFile ini(dir.Write("option.ini", "[SnapShot]\nDir=" + stored + "\n"));
  // A stored folder that was deleted is used and made again; the default passed in is ignored.
  EXPECT_EQ(ResolveSnapshotFolder(ini, "/unused").folder, stored);
  EXPECT_TRUE(std::filesystem::is_directory(stored));

  // Folders that cannot be made: a reason, never an exception.
  std::filesystem::create_symlink("loop", dir / "loop");
  const std::string impossible[] = {
      (dir.Write("file", "x") / "sub").string(),
      (dir / std::string(300, 'n') / "sub").string(),  // a name longer than allowed
      (dir / "loop" / "sub").string(),                 // a link to itself
  };
  for (const std::string& folder : impossible) {
    SCOPED_TRACE(folder);
    IniFile ini2(dir.Write("option2.ini", "[SnapShot]\nDir=" + folder + "\n"));
    SnapshotFolder f;
    // The failure comes back in the error field, and the folder field still holds the stored path.
    ASSERT_NO_THROW(f = ResolveSnapshotFolder(ini2, "/unused"));
    EXPECT_EQ(f.folder, folder);
    EXPECT_NE(f.error, "");
  }
}

TEST(SnapshotSetting, OnlyAnExistingFolderIsStored) {
  TempDir dir;
  IniFile ini(dir / "option.ini");
  // An absent folder gives false and writes nothing, so Dir appears only once in the file.
  EXPECT_FALSE(WriteSnapshotFolder(ini, (dir / "absent").string()));
  EXPECT_TRUE(WriteSnapshotFolder(ini, dir.path().string()));
  WritePictureType(ini, PictureType::GIF);
  EXPECT_EQ(TempDir::Read(ini.Path()), "[SnapShot]\nDir=" + dir.path().string() + "\nPicture=GIF\n");
}
