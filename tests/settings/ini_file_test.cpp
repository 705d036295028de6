#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

using settings::IniFile;
using settings::IniWriteError;

TEST(IniFile, FindsSectionsAndKeysWithoutRegardToLetterCase) {
  TempDir dir;
  IniFile ini(dir.Write("option.ini", "\xEF\xBB\xBF[options]\r\nthread_count = 5 \r\n[Skin]\nSetSkin=3\n"));
  EXPECT_EQ(ini.ReadString("Options", "Thread_Count", "Error"), "5");
  EXPECT_EQ(ini.ReadString("SKIN", "setskin", "Error"), "3");
  EXPECT_EQ(ini.ReadString("Skin", "Other", "Error"), "Error");
  EXPECT_EQ(ini.ReadString("Nothing", "SetSkin", "Error"), "Error");
}

TEST(IniFile, WritesKeepTheOrderOfSectionsAndKeysAndChineseText) {
  TempDir dir;
  IniFile ini(dir / "option.ini");
  EXPECT_FALSE(ini.Exists());
  ini.WriteString("OutPath", "OutPath", "/home/u/Quorvane视频软件/输出");
  ini.WriteString("Skin", "SetSkin", "0");
  ini.WriteString("Options", "Thread_Count", "0");
  ini.WriteString("Options", "After_Done", "0");
  ini.WriteString("skin", "setskin", "4");  // replaces in place, whatever the case
  ini.WriteString("OutPath", "Extra", "x");  // lands at the end of its own section
  EXPECT_EQ(TempDir::Read(ini.Path()),
            "[OutPath]\nOutPath=/home/u/Quorvane视频软件/输出\nExtra=x\n"
            "[Skin]\nsetskin=4\n"
            "[Options]\nThread_Count=0\nAfter_Done=0\n");
  EXPECT_EQ(ini.ReadString("OUTPATH", "outpath", ""), "/home/u/Quorvane视频软件/输出");
}

TEST(IniFile, RefusesALineBreakInAValueAndLeavesTheFileAsItWas) {
  TempDir dir;
  IniFile ini(dir.Write("option.ini", "[Options]\nAfter_Done=1\n"));
  try {
    ini.WriteString("Options", "After_Done", "2\n[Skin]\nSetSkin=9");
    FAIL() << "a value with a line break was written";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini.Path().string());
  }
  EXPECT_EQ(TempDir::Read(ini.Path()), "[Options]\nAfter_Done=1\n");
}

TEST(IniFile, AnUnwritableFolderGivesTheErrorWithThePath) {
  TempDir dir;
  // Root may write anywhere, so the folder is made unusable by being a file.
  const auto notAFolder = dir.Write("plain-file", "x");
  IniFile ini(notAFolder / "option.ini");
  try {
    ini.WriteString("Skin", "SetSkin", "0");
    FAIL() << "the write was not refused";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + (notAFolder / "option.ini").string());
  }
}

TEST(IniFile, AWriteThatFailsMidwayLeavesTheOldFileWhole) {
  TempDir dir;
  // A folder where the file should be: the rename over it must fail.
  std::filesystem::create_directories(dir / "option.ini" / "x");
  IniFile ini(dir / "option.ini");
  EXPECT_THROW(ini.WriteString("Skin", "SetSkin", "0"), IniWriteError);
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1) << "the temporary file was left behind";
}

TEST(IniFile, AWriteKeepsTheFilesPermissionsAndFollowsALink) {
  TempDir dir;
  const auto real = dir.Write("real/option.ini", "[Skin]\nSetSkin=2\n");
  std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink(real, dir / "option.ini");
  IniFile ini(dir / "option.ini");
  ini.WriteString("Skin", "SetSkin", "5");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "option.ini"));
  EXPECT_EQ(TempDir::Read(real), "[Skin]\nSetSkin=5\n");
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(IniFile, AFileThatCannotBeReadIsNotReplacedByOneKey) {
  TempDir dir;
  const auto file = dir.Write("option.ini", "[OutPath]\nOutPath=/kept\n[Skin]\nSetSkin=2\n");
  std::filesystem::permissions(file, std::filesystem::perms::none);
  if (std::ifstream(file)) GTEST_SKIP() << "this user reads files without permission (root)";
  IniFile ini(file);
  EXPECT_THROW(ini.WriteString("Skin", "SetSkin", "0"), IniWriteError);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  EXPECT_EQ(TempDir::Read(file), "[OutPath]\nOutPath=/kept\n[Skin]\nSetSkin=2\n");
}
