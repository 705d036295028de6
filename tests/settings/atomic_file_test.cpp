/*
 * Tests settings::ReplaceFileAtomically, which writes a whole text to a path and returns false
 * when it cannot. On success the content is replaced exactly, the permission bits are kept, and no
 * temporary file stays in the folder. On failure what was there is kept, and a missing parent
 * folder is not created.
 */
#include "settings/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Binary mode returns the bytes unchanged, so the trailing newline is compared exactly.
  return {std::istreambuf_iterator<char>(in), {}};
}

int FilesIn(const std::filesystem::path& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

}  // namespace

TEST(AtomicFile, ANewTextReplacesTheFileWholeKeepingItsPermissions) {
  TempDir dir;
  const auto file = dir.path() / "queue.ini";
  ASSERT_TRUE(settings::ReplaceFileAtomically(file, "first\n"));
  EXPECT_EQ(ReadAll(file), "first\n");
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  // 1 << 20 gives 1,048,576 bytes, well beyond a small buffered write.
  const std::string large(1 << 20, 'x');
  ASSERT_TRUE(settings::ReplaceFileAtomically(file, large));
  EXPECT_EQ(ReadAll(file), large);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask 07777 keeps only the permission, setuid, setgid and sticky bits and drops the file
  // type bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_TRUE(settings::ReplaceFileAtomically(file, ""));
  EXPECT_EQ(ReadAll(file), "");
  EXPECT_EQ(FilesIn(dir.path()), 1) << "no temporary file is left";
}

TEST(AtomicFile, AFailedReplaceLeavesWhatWasThereAndNoTemporaryFile) {
  TempDir dir;
  // A folder with content where the file goes: the rename cannot replace it.
  const auto file = dir.path() / "queue.ini";
  std::filesystem::create_directories(file / "kept");
  EXPECT_FALSE(settings::ReplaceFileAtomically(file, "text"));
  EXPECT_TRUE(std::filesystem::is_directory(file / "kept"));
  // The single entry is the folder named queue.ini itself.
  EXPECT_EQ(FilesIn(dir.path()), 1);
  // No folder to write in.
  EXPECT_FALSE(settings::ReplaceFileAtomically(dir.path() / "missing" / "queue.ini", "text"));
  // The missing parent folder is not created by the failed call.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}
