/*
 * Tests the stored output folder and the [Options] group. Reading treats an empty value, "Error",
 * control characters, malformed text or a non-absolute path as missing, uses the default, creates
 * the folder, and writes the value in use back. A later read therefore sees only usable values.
 * Writing stores a folder only if it exists and skips option groups without a choice. The first
 * write that fails throws IniWriteError with the file's path.
 */
#include "settings/stored_settings.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

using namespace settings;

TEST(OutputFolder, FirstStartCreatesWritesAndReturnsTheDefaultFolder) {
  TempDir dir;
  IniFile ini(dir / "option.ini");
  const std::string def = (dir / "home/Quorvane视频软件/输出").string();
  // One call returns the default, creates it with its parents and stores it.
  EXPECT_EQ(ReadOutputFolder(ini, def), def);
  EXPECT_TRUE(std::filesystem::is_directory(def));
  EXPECT_EQ(TempDir::Read(ini.Path()), "[OutPath]\nOutPath=" + def + "\n");
}

TEST(OutputFolder, MissingValuesFallBackToTheDefaultAndAStoredFolderIsCreated) {
  struct Case {
    const char* file;
    bool expectDefault;
  } cases[] = {
      {"[OutPath]\nOutPath=\n", true},
      {"[OutPath]\nOutPath=Error\n", true},
      {"[Skin]\nSetSkin=0\n", true},
      {"[OutPath]\nOutPath=@STORED@\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    const std::string def = (dir / "default").string();
    const std::string stored = (dir / "a/b/stored").string();
    std::string text = c.file;
    // 8 is the length of "@STORED@", which becomes a path three folders deep that does not exist
    // yet.
    if (auto at = text.find("@STORED@"); at != std::string::npos) text.replace(at, 8, stored);
    IniFile ini(dir.Write("option.ini", text));
    const std::string got = ReadOutputFolder(ini, def);
    EXPECT_EQ(got, c.expectDefault ? def : stored);
    // Whichever folder is chosen exists afterwards, and is the one written back.
    EXPECT_TRUE(std::filesystem::is_directory(got));
    EXPECT_EQ(ini.ReadString("OutPath", "OutPath", ""), got);
  }
}

TEST(OutputFolder, IsWrittenOnlyWhenItExists) {
  TempDir dir;
  IniFile ini(dir / "option.ini");
  EXPECT_FALSE(WriteOutputFolder(ini, (dir / "absent").string()));
  // A refused folder does not create the file either.
  EXPECT_FALSE(ini.Exists());
  EXPECT_TRUE(WriteOutputFolder(ini, dir.path().string()));
  EXPECT_EQ(ini.ReadString("OutPath", "OutPath", ""), dir.path().string());
}

TEST(Options, AFirstStartWritesTheDefaultsInTheOrderOfTheFile) {
  TempDir dir;
  IniFile ini(dir / "option.ini");
  // Fills [OutPath] and [Skin] first, to show that [Options] is appended after them with its keys
  // in a fixed order.
  ReadOutputFolder(ini, (dir / "out").string());
  ini.WriteString("Skin", "SetSkin", "0");
  const StoredOptions o = ReadOptions(ini);
  // A stored Thread_Count of 0 reads as threadCount 1.
  EXPECT_EQ(o.threadCount, 1);
  EXPECT_EQ(o.afterDone, 0);
  EXPECT_EQ(o.threadPriority, 3);
  EXPECT_EQ(o.overwriteFile, 1);
  EXPECT_FALSE(o.showPreview);
  EXPECT_EQ(TempDir::Read(ini.Path()),
            "[OutPath]\nOutPath=" + (dir / "out").string() +
                "\n[Skin]\nSetSkin=0\n[Options]\nThread_Count=0\nAfter_Done=0\n"
                "Thread_Priority=3\nOverwrite_File=1\nShow_Preview=0\n");
}

TEST(Options, UnrecognisedValuesAreRepairedAndGoodOnesKept) {
  TempDir dir;
  IniFile ini(dir.Write("option.ini",
                        "[Options]\nThread_Count=5\nAfter_Done=2\nThread_Priority=x\n"
                        "Overwrite_File=7\nShow_Preview=1\n"));
  const StoredOptions o = ReadOptions(ini);
  // Thread_Count 5 is not accepted: it reads as 1 and is written back as 0. After_Done 2 and
  // Show_Preview 1 are kept.
  EXPECT_EQ(o.threadCount, 1);
  EXPECT_EQ(o.afterDone, 2);
  EXPECT_EQ(o.threadPriority, 3);
  EXPECT_EQ(o.overwriteFile, 1);
  EXPECT_TRUE(o.showPreview);
  EXPECT_EQ(TempDir::Read(ini.Path()),
            "[Options]\nThread_Count=0\nAfter_Done=2\nThread_Priority=3\n"
            "Overwrite_File=1\nShow_Preview=1\n");
}

TEST(Options, WritingSkipsGroupsWithoutAChoice) {
  TempDir dir;
  IniFile ini(dir / "option.ini");
  // threadPriority -1 means no choice, so Thread_Priority is not written. The others are written
  // in the order Thread_Count, After_Done, Show_Preview, Overwrite_File.
  WriteOptions(ini, {.threadCountText = "8", .afterDone = 3, .showPreview = true,
                     .threadPriority = -1, .overwriteFile = 0});
  EXPECT_EQ(TempDir::Read(ini.Path()),
            "[Options]\nThread_Count=8\nAfter_Done=3\nShow_Preview=1\nOverwrite_File=0\n");
}

TEST(Options, AnUnwritableFileStopsAtTheFirstWriteWithTheFilesPath) {
  TempDir dir;
  IniFile ini(dir.Write("plain-file", "x") / "option.ini");
  try {
    // ReadOptions throws on its first repair write because the parent folder is a regular file.
    ReadOptions(ini);
    FAIL();
  } catch (const IniWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini.Path().string());
  }
}

// A value that is no text, or no usable folder, counts as missing: the
// key's default applies and is written back in its place.
TEST(OutputFolder, AValueThatIsNoUsableFolderIsRepairedToTheDefault) {
  const std::string values[] = {
      std::string("/tmp\0/junk", 10),  // a NUL cuts the path to an existing folder
      "/tmp/a\x01" "b", "/tmp/tab\tname", "/tmp/\xff\xfe", "relative/folder", "C:\\Quorvane视频软件\\输出",
      "/" + std::string(5000, 'x'),
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value.substr(0, 40));
    TempDir dir;
    const std::string def = (dir / "default").string();
    IniFile ini(dir.Write("option.ini", "[OutPath]\nOutPath=" + value + "\n[Skin]\nSetSkin=3\n"));
    EXPECT_EQ(ReadOutputFolder(ini, def), def);
    EXPECT_TRUE(std::filesystem::is_directory(def));
    // Only the OutPath line changes; the [Skin] section after it is kept.
    EXPECT_EQ(TempDir::Read(ini.Path()), "[OutPath]\nOutPath=" + def + "\n[Skin]\nSetSkin=3\n");
    // After the repair, Peek returns the stored default, not the fallback it is given.
    EXPECT_EQ(PeekOutputFolder(ini, "other"), def);
  }
}

TEST(Options, ValuesWithControlCharactersAreRepaired) {
  TempDir dir;
  // After_Done is "2", a NUL, then "x", so it is repaired to 0. Thread_Priority begins with an
  // escape byte and is repaired to 3. Overwrite_File 0 is kept.
  IniFile ini(dir.Write("option.ini", std::string("[Options]\nThread_Count=0\nAfter_Done=2") + '\0' +
                                          "x\nThread_Priority=\x1b[31m1\nOverwrite_File=0\nShow_Preview=1\n"));
  const StoredOptions o = ReadOptions(ini);
  EXPECT_EQ(o.afterDone, 0);
  EXPECT_EQ(o.threadPriority, 3);
  EXPECT_EQ(o.overwriteFile, 0);
  EXPECT_EQ(TempDir::Read(ini.Path()),
            "[Options]\nThread_Count=0\nAfter_Done=0\nThread_Priority=3\nOverwrite_File=0\nShow_Preview=1\n");
}

TEST(StoredValues, OnlyTextIsAValue) {
  // Ordinary text, including non-ASCII text, is a value.
  EXPECT_FALSE(IsMissing("/home/u/Quorvane视频软件/输出"));
  EXPECT_FALSE(IsMissing("\xF0\x9F\x8E\xB5"));
  // The empty text, "Error", a NUL, a line break, the DEL byte and several malformed byte
  // sequences all count as missing.
  for (const std::string& bad : {std::string(""), std::string("Error"), std::string("a\0b", 3), std::string("a\nb"),
                                 std::string("\x7f"), std::string("\xC0\x80"), std::string("\xED\xA0\x80"),
                                 std::string("x\xE5\xB8"), std::string("\xF4\x90\x80\x80")})
    EXPECT_TRUE(IsMissing(bad)) << bad;
  // A folder value must be an absolute path.
  EXPECT_TRUE(IsFolderValue("/a"));
  EXPECT_FALSE(IsFolderValue("a"));
}
