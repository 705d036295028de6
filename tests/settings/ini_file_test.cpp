/*
 * Tests settings::IniFile. ReadString finds sections and keys without regard to case and returns
 * the given default when either is absent. WriteString keeps the order of sections and keys,
 * replaces a key in place and appends a new key to its own section. When WriteString cannot or
 * must not write, it throws IniWriteError with "Unable to write to " and the path. Most tests
 * build an awkward filesystem state and then check two things: the file on disk is exactly as
 * before, and no temporary file remains. Such states include a folder, pipe or link in the file's
 * place, and an unreadable, read-only or oversized file.
 */
#include "settings/ini_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/temp_dir.h"

using settings::IniFile;
using settings::IniWriteError;

TEST(IniFile, FindsSectionsAndKeysWithoutRegardToLetterCase) {
  TempDir dir;
  // The file starts with three bytes before its first section, mixes CRLF and LF line ends, and
  // has blanks around "=" and after the value. The read of "5" shows that all of these are
  // skipped.
  IniFile ini(dir.Write("option.ini", "\xEF\xBB\xBF[options]\r\nthread_count = 5 \r\n[Skin]\nSetSkin=3\n"));
  EXPECT_EQ(ini.ReadString("Options", "Thread_Count", "Error"), "5");
  EXPECT_EQ(ini.ReadString("SKIN", "setskin", "Error"), "3");
  // A missing key in an existing section and a missing section both give the default.
  EXPECT_EQ(ini.ReadString("Skin", "Other", "Error"), "Error");
  EXPECT_EQ(ini.ReadString("Nothing", "SetSkin", "Error"), "Error");
}

TEST(IniFile, WritesKeepTheOrderOfSectionsAndKeysAndChineseText) {
  TempDir dir;
  IniFile ini(dir / "option.ini");
  // The file does not exist until the first write creates it.
  EXPECT_FALSE(ini.Exists());
  ini.WriteString("OutPath", "OutPath", "/home/u/Quorvane视频软件/输出");
  ini.WriteString("Skin", "SetSkin", "0");
  ini.WriteString("Options", "Thread_Count", "0");
  ini.WriteString("Options", "After_Done", "0");
  ini.WriteString("skin", "setskin", "4");  // replaces in place, whatever the case
  ini.WriteString("OutPath", "Extra", "x");  // lands at the end of its own section
  // Sections stay in first-written order. The replaced key takes the spelling of the later write,
  // "setskin", while its section header keeps "[Skin]".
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
    // Written as is, this value would add a new section and key to the file, so it is refused.
    ini.WriteString("Options", "After_Done", "2\n[Skin]\nSetSkin=9");
    FAIL() << "a value with a line break was written";
  } catch (const IniWriteError& e) {
    // The message names the path exactly as IniFile reports it through Path().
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
    // The path in the message is the full path of the file, whose parent is a regular file.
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
  // The only entry is the folder in the file's place.
  EXPECT_EQ(entries, 1) << "the temporary file was left behind";
}

TEST(IniFile, AWriteKeepsTheFilesPermissionsAndFollowsALink) {
  TempDir dir;
  const auto real = dir.Write("real/option.ini", "[Skin]\nSetSkin=2\n");
  // Owner read and write only, the 0600 mode, which the replaced file must keep.
  std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink(real, dir / "option.ini");
  IniFile ini(dir / "option.ini");
  ini.WriteString("Skin", "SetSkin", "5");
  // The link stays a link and its target is the file rewritten.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "option.ini"));
  EXPECT_EQ(TempDir::Read(real), "[Skin]\nSetSkin=5\n");
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(IniFile, AFileThatCannotBeReadIsNotReplacedByOneKey) {
  TempDir dir;
  const auto file = dir.Write("option.ini", "[OutPath]\nOutPath=/kept\n[Skin]\nSetSkin=2\n");
  // With no permissions the file cannot be read, so a write could only produce a file holding the
  // new key alone.
  std::filesystem::permissions(file, std::filesystem::perms::none);
  // When the process still reads the file (as root), the state cannot be set up and the test is
  // skipped.
  if (std::ifstream(file)) GTEST_SKIP() << "this user reads files without permission (root)";
  IniFile ini(file);
  EXPECT_THROW(ini.WriteString("Skin", "SetSkin", "0"), IniWriteError);
  // Read permission is restored only so that the test can compare the contents.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  EXPECT_EQ(TempDir::Read(file), "[OutPath]\nOutPath=/kept\n[Skin]\nSetSkin=2\n");
}

namespace {

// A named pipe in the settings file's place. Opening one for reading waits
// for a writer: a helper keeps offering one, so that code under test that
// wrongly opens it goes on instead of hanging, and counts how often it did.
class PipeInPlace {
 public:
  explicit PipeInPlace(const std::filesystem::path& path) : path_(path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
    // POSIX lets a non-blocking write-only open of a FIFO succeed only while a reader has it open.
    // Each success therefore counts one reader, and closing the fd at once gives that reader end
    // of file instead of a wait.
    helper_ = std::thread([this] {
      while (!done_) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          ++opened_;
          ::close(fd);
        }
        // Polls every 2 ms until the destructor sets done_.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~PipeInPlace() {
    // done_ is atomic because the helper thread reads it; join waits for the loop to end before
    // path_ is destroyed.
    done_ = true;
    helper_.join();
  }
  int TimesOpenedForReading() const { return opened_; }

 private:
  std::filesystem::path path_;
  std::atomic<bool> done_{false};
  // Incremented by the helper thread and read by the test thread, hence atomic.
  std::atomic<int> opened_{0};
  std::thread helper_;
};

// Reads only regular files (following links), so taking the before and after state never opens a
// pipe or device. Anything else compares as "(not a file)".
std::string ReadOrNothing(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec) ? TempDir::Read(p) : std::string("(not a file)");
}

}  // namespace

// What is not a settings file of ours reads as an absent file (and is never
// opened for reading: a pipe would wait for ever, a device act), and is
// never replaced: each write is refused with the file's name.
TEST(IniFile, WhatIsNotARegularSettingsFileIsNeitherOpenedNorReplaced) {
  TempDir dir;
  std::filesystem::create_directories(dir / "target");
  dir.Write("target/passwd", "root:x:0:0:root:/root:/bin/bash\n");
  dir.Write("target/script", "#!/bin/sh\nPATH=/bin\n");
  // 2 << 20 is 2,097,152 semicolons after a valid [Skin] section, so the size alone must make the
  // file read as absent.
  dir.Write("target/big.ini", "[Skin]\nSetSkin=1\n" + std::string(2 << 20, ';') + "\n");
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  } cases[] = {
      {"folder", [](const auto& p) { std::filesystem::create_directory(p); }},
      {"link to a device", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"link to a file that is no ini file",
       [&](const auto& p) { std::filesystem::create_symlink(dir / "target/passwd", p); }},
      {"link to a script", [&](const auto& p) { std::filesystem::create_symlink(dir / "target/script", p); }},
      {"link to nothing", [&](const auto& p) { std::filesystem::create_symlink(dir / "target/none.ini", p); }},
      {"link to a folder", [&](const auto& p) { std::filesystem::create_symlink(dir / "target", p); }},
      {"file larger than settings ever are", [&](const auto& p) { std::filesystem::copy(dir / "target/big.ini", p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / "exe" / "option.ini";
    // Each case starts from an empty "exe" folder, so one case's leftovers cannot affect the next.
    std::filesystem::remove_all(dir / "exe");
    std::filesystem::create_directories(dir / "exe");
    c.make(file);
    const std::string before = ReadOrNothing(file);
    IniFile ini(file);
    // The default comes back even for the oversized file, whose SetSkin is 1.
    EXPECT_EQ(ini.ReadString("Skin", "SetSkin", "Error"), "Error");
    try {
      ini.WriteString("Skin", "SetSkin", "0");
      ADD_FAILURE() << "the write was not refused";
    } catch (const IniWriteError& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.string());
    }
    // Nothing changed in the file's place.
    EXPECT_EQ(ReadOrNothing(file), before);
  }
  // Link targets are untouched, and the dangling link's target was not created by a write through
  // it.
  EXPECT_EQ(TempDir::Read(dir / "target/passwd"), "root:x:0:0:root:/root:/bin/bash\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "target/none.ini"));
  int leftovers = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir / "exe")) ++leftovers;
  // Counted after the last case, the oversized copy: only option.ini may remain.
  EXPECT_EQ(leftovers, 1) << "a temporary file was left behind";
}

TEST(IniFile, APipeInPlaceOfTheFileIsNeverOpened) {
  TempDir dir;
  PipeInPlace pipe(dir / "option.ini");
  IniFile ini(dir / "option.ini");
  // A FIFO in the file's place counts as no file.
  EXPECT_FALSE(ini.Exists());
  EXPECT_EQ(ini.ReadString("OutPath", "OutPath", "Error"), "Error");
  EXPECT_THROW(ini.WriteString("OutPath", "OutPath", "/x"), IniWriteError);
  EXPECT_EQ(pipe.TimesOpenedForReading(), 0);
  // The FIFO is still a FIFO, not replaced by a regular file.
  EXPECT_EQ(std::filesystem::status(dir / "option.ini").type(), std::filesystem::file_type::fifo);
}

// The user's own read-only file (in a folder that would let us replace it):
// reported, not replaced, whoever runs the program.
TEST(IniFile, AReadOnlyFileIsReportedNotReplaced) {
  TempDir dir;
  const auto file = dir.Write("option.ini", "[Skin]\nSetSkin=2\n");
  // Mode 0444. The folder still allows a rename over the file, so only the check of the file
  // itself stops the write.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  IniFile ini(file);
  EXPECT_EQ(ini.ReadString("Skin", "SetSkin", "Error"), "2");
  EXPECT_THROW(ini.WriteString("Skin", "SetSkin", "5"), IniWriteError);
  EXPECT_EQ(TempDir::Read(file), "[Skin]\nSetSkin=2\n");
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

TEST(IniFile, ALinkToASettingsFileIsWrittenThrough) {
  TempDir dir;
  // A comment line and a blank line sit among the settings; the write keeps both.
  const auto real = dir.Write("shared/settings.ini", "; kept\n[Skin]\nSetSkin=2\n\n[Options]\nAfter_Done=1\n");
  std::filesystem::create_symlink(real, dir / "option.ini");
  IniFile ini(dir / "option.ini");
  ini.WriteString("Options", "After_Done", "3");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "option.ini"));
  EXPECT_EQ(TempDir::Read(real), "; kept\n[Skin]\nSetSkin=2\n\n[Options]\nAfter_Done=3\n");
}
