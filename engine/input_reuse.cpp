/*
 * Keeps an analysed input together with the device, inode, size and nanosecond modification time
 * of the file it came from, and gives it back only for the same path, format name and unchanged
 * identity. TAnalysedInputs holds at most kMax of them, newest last, and hands out the newest
 * match.
 */
#include "engine/input_reuse.h"

#include <sys/stat.h>

namespace media {

bool TAnalysedInput::Identify(const std::string& path, FileIdentity* id) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *id = {st.st_dev, st.st_ino, st.st_size,
         static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  return true;
}

TAnalysedInput::TAnalysedInput(av::InputFormatPtr ic, const std::string& path, const std::string& formatName) {
  if (!ic || !Identify(path, &id_)) return;
  path_ = path;
  formatName_ = formatName;
  ic_ = std::move(ic);
}

bool TAnalysedInput::IsFor(const std::string& path, const std::string& formatName) const {
  return ic_ && path_ == path && formatName_ == formatName;
}

av::InputFormatPtr TAnalysedInput::Take(const std::string& path, const std::string& formatName) {
  av::InputFormatPtr ic = std::move(ic_);
  FileIdentity now;
  // ic_ was moved out first, so a refused input is closed here and nothing stays kept; a file
  // rewritten in place differs in size or time.
  if (!ic || path_ != path || formatName_ != formatName || !Identify(path, &now) || !(now == id_)) return nullptr;
  return ic;
}

void TAnalysedInputs::Keep(TAnalysedInput input) {
  if (input.Empty()) return;
  kept_.push_back(std::move(input));
  while (kept_.size() > kMax) kept_.pop_front();
}

TAnalysedInput TAnalysedInputs::TakeFor(const std::string& path, const std::string& formatName) {
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
    if (!it->IsFor(path, formatName)) continue;
    TAnalysedInput input = std::move(*it);
    kept_.erase(std::next(it).base());
    return input;
  }
  return {};
}

}  // namespace media
