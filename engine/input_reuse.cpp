#include "engine/input_reuse.h"

#include <sys/stat.h>

#include <deque>
#include <mutex>

namespace media {
namespace {

constexpr size_t kMaxKept = 4;

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  int64_t modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

bool Identify(const std::string& path, FileIdentity* id) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *id = {st.st_dev, st.st_ino, st.st_size,
         static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  return true;
}

struct Kept {
  std::string path, formatName;
  FileIdentity id;
  av::InputFormatPtr ic;
};

std::mutex g_mutex;
std::deque<Kept> g_kept;  // oldest first

}  // namespace

void KeepForReuse(av::InputFormatPtr ic, const std::string& path, const std::string& formatName) {
  FileIdentity id;
  if (!ic || !Identify(path, &id)) return;
  std::deque<Kept> closing;  // closed outside the lock
  std::lock_guard lock(g_mutex);
  g_kept.push_back({path, formatName, id, std::move(ic)});
  while (g_kept.size() > kMaxKept) {
    closing.push_back(std::move(g_kept.front()));
    g_kept.pop_front();
  }
}

av::InputFormatPtr TakeKept(const std::string& path, const std::string& formatName) {
  FileIdentity id;
  if (!Identify(path, &id)) return nullptr;
  std::lock_guard lock(g_mutex);
  for (auto it = g_kept.rbegin(); it != g_kept.rend(); ++it) {
    if (it->path != path || it->formatName != formatName || !(it->id == id)) continue;
    av::InputFormatPtr ic = std::move(it->ic);
    g_kept.erase(std::next(it).base());
    return ic;
  }
  return nullptr;
}

void DropKept() {
  std::deque<Kept> closing;
  std::lock_guard lock(g_mutex);
  closing.swap(g_kept);
}

}  // namespace media
