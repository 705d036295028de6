#include "settings/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <sstream>
#include <vector>

namespace settings {
namespace {

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Larger files are no settings of ours: they are not read, nor replaced.
constexpr off_t kMaxFileBytes = 1 << 20;

// The file's text, when it is a regular file (a link to one counts) of a
// sensible size that can be read. A pipe, a device or a folder is never
// opened: opening one may wait for ever or act on the device.
std::optional<std::string> ReadText(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) return std::nullopt;
  // Non-blocking, and the type checked again on what was opened: the name
  // may have been given to something else meanwhile.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char buf[16384];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    text.append(buf, static_cast<size_t>(n));
    ok = text.size() <= static_cast<size_t>(kMaxFileBytes);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  // A byte-order mark written by another editor is not part of the first line.
  if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines[0].erase(0, 3);
  return lines;
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  const std::optional<std::string> text = ReadText(file);
  return text ? SplitLines(*text) : std::vector<std::string>();
}

// "[name]" -> name; anything else -> nothing.
bool SectionName(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = Trim(std::string_view(t).substr(1, t.size() - 2));
  return true;
}

bool KeyLine(const std::string& line, std::string& key, std::string& value) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return false;
  const auto eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(std::string_view(t).substr(0, eq));
  value = Trim(std::string_view(t).substr(eq + 1));
  return true;
}

// True when every line is blank, a comment, a section header or a key line
// inside a section, and no line holds a control character: what a settings
// file looks like, and what a link may be written through to.
bool ReadsAsIni(const std::string& text) {
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f) return false;
  bool inSection = false;
  for (const std::string& line : SplitLines(text)) {
    std::string name, k, v;
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (SectionName(line, name)) {
      inSection = true;
    } else if (!inSection || !KeyLine(line, k, v) || k.empty()) {
      return false;
    }
  }
  return true;
}

// Where section/key lives in lines: the section's header line (or -1), the
// key's line (or -1) and the line after the section's last key.
struct Place {
  int section = -1;
  int key = -1;
  int insertAt = -1;
};

Place Find(const std::vector<std::string>& lines, const std::string& section,
           const std::string& key) {
  Place p;
  bool inside = false;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    std::string name, k, v;
    if (SectionName(lines[i], name)) {
      if (inside) break;  // the first matching section wins
      inside = SameName(name, section);
      if (inside) p.section = p.insertAt = i;
      continue;
    }
    if (inside && KeyLine(lines[i], k, v)) {
      p.insertAt = i;
      if (p.key < 0 && SameName(k, key)) p.key = i;
    }
  }
  if (p.insertAt >= 0) ++p.insertAt;
  return p;
}

void Replace(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  const std::filesystem::path dir =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::string tmp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(tmp.data());
  if (fd < 0) throw IniWriteError(file);
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The new file keeps the old one's permissions.
  struct stat old {};
  const mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    throw IniWriteError(file);
  }
}

}  // namespace

IniWriteError::IniWriteError(const std::filesystem::path& file)
    : std::runtime_error("Unable to write to " + file.string()) {}

IniFile::IniFile(std::filesystem::path file) : file_(std::move(file)) {}

bool IniFile::Exists() const {
  std::error_code ec;
  return std::filesystem::is_regular_file(file_, ec);
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
  const auto lines = ReadLines(file_);
  const Place p = Find(lines, section, key);
  if (p.key < 0) return fallback;
  std::string k, v;
  KeyLine(lines[p.key], k, v);
  return v;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
  if (value.find_first_of("\r\n") != std::string::npos ||
      key.find_first_of("\r\n=") != std::string::npos ||
      section.find_first_of("\r\n]") != std::string::npos)
    throw IniWriteError(file_);
  const std::filesystem::path target = WriteTarget();
  auto lines = ReadLines(target);
  const Place p = Find(lines, section, key);
  const std::string line = key + "=" + value;
  if (p.key >= 0) {
    lines[p.key] = line;
  } else if (p.section >= 0) {
    lines.insert(lines.begin() + p.insertAt, line);
  } else {
    lines.push_back("[" + section + "]");
    lines.push_back(line);
  }
  Replace(target, lines);
}

std::filesystem::path IniFile::WriteTarget() const {
  struct stat st {};
  if (::lstat(file_.c_str(), &st) != 0) {
    if (errno == ENOENT) return file_;  // a new file
    throw IniWriteError(file_);
  }
  std::filesystem::path target = file_;
  if (S_ISLNK(st.st_mode)) {
    // Written through only to a settings file: a link to anything else (a
    // system file, a missing one) is left as it is.
    std::error_code ec;
    target = std::filesystem::canonical(file_, ec);
    if (ec || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw IniWriteError(file_);
    const std::optional<std::string> text = ReadText(target);
    if (!text || !ReadsAsIni(*text)) throw IniWriteError(file_);
  }
  // Not a regular file (a pipe, a device, a folder), one the user may not
  // write, or one that cannot be read (its other keys would be lost): the
  // file stays as it is.
  if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0 ||
      !ReadText(target))
    throw IniWriteError(file_);
  return target;
}

}  // namespace settings
