/*
 * Creates empty files beside an output under names that carry the creating process id and eight
 * random hex digits, and recognises such names. It also removes the ones left by processes that
 * are no longer alive. Parse reads the id back so that RemoveStale can tell whether the owner is
 * gone. Remove records the paths it could not delete in a mutex-guarded set, and RemoveStale
 * retries those for its folder before scanning it.
 */
#include "engine/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>

#include "engine/logger.h"

namespace fs = std::filesystem;

namespace temp_files {
namespace {

constexpr std::string_view kMark = ".quorvane-";
constexpr std::string_view kEnd = ".part";
constexpr size_t kRandomDigits = 8;

// Files this process could not remove, by folder.
std::mutex leftoverMutex;
std::set<std::string> leftovers;

// The longest file name the folder takes.
size_t NameMax(const fs::path& folder) {
  // A bare file name has an empty parent, so it is measured against the current folder. A failure
  // or an unlimited result (-1) falls back to NAME_MAX.
  const long n = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return n > 0 ? static_cast<size_t>(n) : NAME_MAX;
}

// name cut to at most max bytes, never inside a UTF-8 character.
std::string CutName(const std::string& name, size_t max) {
  if (name.size() <= max) return name;
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// Signal 0 only probes. EPERM means the process exists under another user, so it still counts as
// alive.
bool Alive(pid_t pid) { return pid == getpid() || kill(pid, 0) == 0 || errno == EPERM; }

bool AllOf(std::string_view s, bool (*ok)(char)) {
  if (s.empty()) return false;
  for (char c : s)
    if (!ok(c)) return false;
  return true;
}

}  // namespace

std::string CreateBeside(const std::string& outputPath, int* err) {
  const fs::path p(outputPath);
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string owner = std::string(kMark) + std::to_string(getpid()) + "-";
  // The 1 is the leading dot. The rest is everything appended after the cut name, so the full name
  // fits the folder's limit.
  const size_t added = 1 + owner.size() + kRandomDigits + kEnd.size();
  const size_t max = NameMax(p.parent_path());
  const std::string name = CutName(p.filename().string(), max > added ? max - added : 1);
  for (int attempt = 0; attempt < 16; ++attempt) {
    char digits[kRandomDigits + 1];
    // Only the low 32 bits are printed, so the digits are always exactly eight lowercase hex
    // characters, which is what Parse requires.
    snprintf(digits, sizeof digits, "%08llx", static_cast<unsigned long long>(random() & 0xffffffffu));
    const fs::path temp = p.parent_path() / ("." + name + owner + digits + std::string(kEnd));
    // O_EXCL makes a clash fail with EEXIST instead of opening an existing file, so the loop
    // simply tries new digits.
    const int fd = open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return temp.string();
    }
    if (errno != EEXIST) {
      *err = errno;
      return {};
    }
  }
  *err = EEXIST;
  return {};
}

bool Parse(const std::string& name, pid_t* pid) {
  std::string_view n = name;
  if (n.size() < 1 + kMark.size() + kEnd.size() || n.front() != '.' || n.substr(n.size() - kEnd.size()) != kEnd)
    return false;
  n.remove_suffix(kEnd.size());
  const size_t mark = n.rfind(kMark);
  // rfind takes the last mark, so an output name that itself contains the mark still parses. Mark
  // 0 is rejected because there the leading dot would be the mark's own.
  if (mark == std::string_view::npos || mark < 1) return false;
  const std::string_view owner = n.substr(mark + kMark.size());
  const size_t dash = owner.find('-');
  if (dash == std::string_view::npos) return false;
  const std::string_view id = owner.substr(0, dash), random = owner.substr(dash + 1);
  // At most nine digits keeps the id below 10^9, within pid_t's range.
  if (id.size() > 9 || !AllOf(id, [](char c) { return c >= '0' && c <= '9'; }) || random.size() != kRandomDigits ||
      !AllOf(random, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
    return false;
  *pid = static_cast<pid_t>(std::stol(std::string(id)));
  return *pid > 0;
}

std::vector<std::string> RemoveStale(const std::string& folder) {
  std::vector<std::string> removed;
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  {
    std::lock_guard lock(leftoverMutex);
    for (auto it = leftovers.begin(); it != leftovers.end();) {
      std::error_code ec;
      // A leftover is dropped from the set once it is removed now or no longer exists.
      if (fs::path(*it).parent_path() == dir && (fs::remove(*it, ec) || !fs::exists(*it, ec))) {
        removed.push_back(*it);
        it = leftovers.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::error_code ec;
  // A folder that cannot be read, or an iteration error, ends the scan quietly, and the removals
  // made so far are still returned.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    pid_t pid = 0;
    const std::string name = it->path().filename().string();
    if (!Parse(name, &pid) || Alive(pid)) continue;
    struct stat st {};
    // Never through a link, never another user's file.
    if (lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (unlink(it->path().c_str()) == 0) removed.push_back(it->path().string());
  }
  return removed;
}

void RemoveStaleBeside(const std::vector<std::string>& outputPaths) {
  std::set<std::string> folders;
  for (const std::string& path : outputPaths) folders.insert(fs::path(path).parent_path().string());
  for (const std::string& folder : folders)
    for (const std::string& path : RemoveStale(folder))
      EngineLog(TLogLevel::llInfo, "Removed the temporary file \"" + path + "\" left by an earlier run");
}

void Remove(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the path itself, so a dangling link still counts as present and is
  // remembered.
  if (fs::remove(path, ec) || !fs::exists(fs::symlink_status(path, ec))) return;
  std::lock_guard lock(leftoverMutex);
  leftovers.insert(path);
}

}  // namespace temp_files
