// Temporary output files carry the writing process's id, and a batch start
// removes those that processes of this program left behind, and nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "engine/temp_files.h"
#include "tests/engine/engine_harness.h"
#include "tests/engine/test_media.h"

namespace fs = std::filesystem;

namespace {

// The id of a process that has ended (and been reaped).
pid_t EndedProcess() {
  // The reaped child's id no longer names a running process, so files carrying it count as left
  // behind.
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// Builds a name in the shape Parse accepts: a leading dot, the output's name, a process id, eight
// lowercase hex digits and ".part".
std::string TempName(const std::string& output, pid_t pid) {
  return "." + output + ".quorvane-" + std::to_string(pid) + "-0123abcd.part";
}

TEST(TempFiles, NamesCarryTheProcessIdAndAreTold) {
  const std::string dir = testmedia::FreshDir("temp-name");
  int err = 0;
  // CreateBeside creates the file on disk and returns its path; err is printed only when the path
  // is empty.
  const std::string temp = temp_files::CreateBeside(dir + "/song.mp3", &err);
  ASSERT_FALSE(temp.empty()) << err;
  pid_t pid = 0;
  EXPECT_TRUE(temp_files::Parse(fs::path(temp).filename().string(), &pid));
  EXPECT_EQ(pid, getpid());
  EXPECT_TRUE(fs::is_regular_file(temp));

  const struct {
    const char* name;
    bool ours;
  } names[] = {
      {".a.b.mp3.quorvane-4242-0123abcd.part", true},
      {".视频.mp4.quorvane-1-ffffffff.part", true},
      {"a.mp3.quorvane-4242-0123abcd.part", false},   // not hidden
      {".a.mp3.quorvane-4242-0123ABCD.part", false},  // not our digits
      {".a.mp3.quorvane-4242-0123abc.part", false},
      {".a.mp3.quorvane--0123abcd.part", false},
      {".a.mp3.quorvane-0-0123abcd.part", false},
      {".a.mp3.quorvane-12x-0123abcd.part", false},
      {".a.mp3.quorvane-4242-0123abcd.part.mp3", false},
      {".a.mp3.01234567.part", false},  // another program's, or an older one's
      {".quorvane-4242-0123abcd.part", false},
  };
  // Parse must reject a zero or missing id, uppercase digits, a wrong digit count and anything
  // after ".part".
  for (const auto& n : names) EXPECT_EQ(temp_files::Parse(n.name, &pid), n.ours) << n.name;
}

TEST(TempFiles, ABatchStartRemovesTheStaleFilesOfEndedProcessesOnly) {
  const std::string dir = testmedia::FreshDir("stale");
  const pid_t ended = EndedProcess();
  // This child blocks in pause() until killed, standing for another instance still at work during
  // the batch start.
  const pid_t living = fork();
  if (living == 0) {
    pause();
    _exit(0);
  }
  std::ofstream(dir + "/" + TempName("old.mp3", ended)) << "half a file";
  std::ofstream(dir + "/" + TempName("theirs.mp3", living)) << "another instance at work";
  std::ofstream(dir + "/" + TempName("mine.mp3", getpid())) << "this process's";
  std::ofstream(dir + "/.old.mp3.12345678.part") << "not our name";
  std::ofstream(dir + "/song.mp3") << "a user's file";
  // A directory and a symlink carrying an ended process's id are not regular files, so they must
  // survive.
  fs::create_directory(dir + "/" + TempName("folder.mp3", ended));
  std::ofstream(dir + "/target.txt") << "a link's target";
  fs::create_symlink(dir + "/target.txt", dir + "/" + TempName("link.mp3", ended));

  harness::Engine e;
  ASSERT_EQ(e.Add(testmedia::ShortTone(), dir + "/new.mp3", harness::CatalogueRecord(100)), 0) << e.error;
  ASSERT_TRUE(e.Run(1));
  // The child is killed only after the run, so its file belonged to a living process throughout
  // the batch start.
  kill(living, SIGKILL);
  waitpid(living, nullptr, 0);
  EXPECT_TRUE(e.EndOf(0).Finished);
  std::vector<std::string> kept = {TempName("folder.mp3", ended), TempName("link.mp3", ended),
                                   TempName("mine.mp3", getpid()), TempName("theirs.mp3", living),
                                   ".old.mp3.12345678.part", "new.mp3", "song.mp3", "target.txt"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(harness::FilesIn(dir), kept);
}

}  // namespace
