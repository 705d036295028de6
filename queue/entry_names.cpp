#include "queue/entry_names.h"

#include <sys/stat.h>

#include <functional>
#include <map>

#include "queue/output_name.h"

namespace queue {
namespace {

// A name that exists in any form, a dangling link included: writing there
// would replace it.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The queue's input files by identity, so that another spelling of an input
// (a link, "..") is still recognised. A path that names no existing file is
// no input: writing it harms nothing.
class Inputs {
 public:
  explicit Inputs(const Queue& q) {
    for (int i = 0; i < q.Count(); ++i)
      if (const auto id = IdOf(q.Cell(i, colInputFile))) rows_.emplace(*id, i);
  }
  // The first entry whose input path names, or -1.
  int RowOf(const std::string& path) const {
    const auto id = IdOf(path);
    const auto it = id ? rows_.find(*id) : rows_.end();
    return it == rows_.end() ? -1 : it->second;
  }

 private:
  using Id = std::pair<dev_t, ino_t>;
  static std::optional<Id> IdOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return Id{st.st_dev, st.st_ino};
  }
  std::map<Id, int> rows_;
};

// name if it is not taken, else the first of name_1, name_2, ... that is
// not, by the one bounded search. A name that already ends in "_N" counts on
// from N ("song_1" -> "song_2"), as the existing-file rule has usually given
// it that ending. Empty, with *error set, when the search gives up.
std::string Numbered(const std::string& name, const std::function<bool(const std::string&)>& taken,
                     const OutputNaming& naming, std::string* error) {
  if (!taken(name)) return name;
  std::string stem = WithoutExtension(name);
  long n = 1;
  if (const auto bar = stem.find_last_of('_');
      bar != std::string::npos && bar > 0 && bar + 1 < stem.size() && stem.size() - bar <= 9 &&
      stem.find_first_not_of("0123456789", bar + 1) == std::string::npos) {
    n = std::stol(stem.substr(bar + 1)) + 1;
    stem.resize(bar);
  }
  return FirstFreeNumberedName(stem, ExtensionOf(name), n, taken, naming.interrupted, error);
}

}  // namespace

std::optional<NameClash> ClashOf(const Queue& q, int row, const std::string& name, const std::string& folder) {
  const std::string path = JoinPath(folder, name);
  if (const int input = Inputs(q).RowOf(path); input >= 0) return NameClash{row, input, true, path};
  for (int i = 0; i < q.Count(); ++i)
    if (i != row && q.Cell(i, colOutputFile) == name) return NameClash{row, i, false, path};
  return std::nullopt;
}

std::string FreeOutputName(const Queue& q, int row, const std::string& name, const OutputNaming& naming,
                           std::string* error) {
  const Inputs inputs(q);
  const auto taken = [&](const std::string& n) {
    const std::string path = JoinPath(naming.folder, n);
    if (inputs.RowOf(path) >= 0 || (!naming.overwrite && Exists(path))) return true;
    for (int i = 0; i < q.Count(); ++i)
      if (i != row && q.Cell(i, colOutputFile) == n) return true;
    return false;
  };
  return Numbered(name, taken, naming, error);
}

void SetOutputName(Queue& q, int row, const std::string& name, const std::string& folder) {
  q.SetCell(row, colOutputFile, name);
  q.OO1.at(row).FileName = JoinPath(folder, name);
}

std::optional<NameClash> SettleOutputNames(Queue& q, const OutputNaming& naming, ClashRule rule) {
  const Inputs inputs(q);
  std::map<std::string, int> named;  // names the earlier entries write
  for (int i = 0; i < q.Count(); ++i) {
    const auto clash = [&](const std::string& n) -> std::optional<NameClash> {
      const std::string path = JoinPath(naming.folder, n);
      if (const int input = inputs.RowOf(path); input >= 0) return NameClash{i, input, true, path};
      if (const auto it = named.find(n); it != named.end()) return NameClash{i, it->second, false, path};
      return std::nullopt;
    };
    const auto taken = [&](const std::string& n) {
      return clash(n).has_value() || (!naming.overwrite && Exists(JoinPath(naming.folder, n)));
    };
    std::string name = q.Cell(i, colOutputFile);
    if (taken(name)) {
      // Overwriting: only a clash takes a name.
      if (naming.overwrite && rule == ClashRule::Refuse) return clash(name);
      std::string error;
      const std::string numbered = Numbered(name, taken, naming, &error);
      if (numbered.empty()) return NameClash{i, -1, false, JoinPath(naming.folder, name), error};
      name = numbered;
      SetOutputName(q, i, name, naming.folder);
    }
    named.emplace(name, i);
  }
  return std::nullopt;
}

std::string ClashMessage(const Queue& q, const NameClash& c) {
  const std::string& input = q.Cell(c.row, colInputFile);
  if (!c.error.empty()) return "文件“" + input + "”没有可用的输出文件名：\n" + c.error + "\n转换没有开始。";
  const std::string advice = "\n转换没有开始。请重命名输出文件，或在选项中选择“自动重命名输出文件”。";
  if (c.withInput && c.other == c.row)
    return "文件“" + input + "”的输出文件就是它自己：\n" + c.path + advice;
  if (c.withInput)
    return "文件“" + input + "”的输出文件会覆盖转换列表中的输入文件：\n" + c.path + advice;
  return "以下两个文件的输出文件相同：\n" + q.Cell(c.other, colInputFile) + "\n" + input + "\n输出文件：" + c.path +
         advice;
}

}  // namespace queue
