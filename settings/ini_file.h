// option.ini: an ini file of our own. Sections and keys are found without
// regard to letter case; the order of sections and keys stays as written.
// Every read looks at the file on disk, every write replaces it at once.
//
// Only a regular file (or a link to one) of at most 1 MB is read: a pipe, a
// device or a folder under the file's name is never opened, and reads as an
// absent file. Such a file is never replaced either.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace settings {

// A write the system refused; what() is "Unable to write to <path>".
class IniWriteError : public std::runtime_error {
 public:
  explicit IniWriteError(const std::filesystem::path& file);
};

class IniFile {
 public:
  explicit IniFile(std::filesystem::path file);

  const std::filesystem::path& Path() const { return file_; }
  bool Exists() const;

  // The value of section/key, or fallback when the file, the section or the
  // key is absent. Surrounding blanks of the value are dropped.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;

  // Sets section/key to value, adding the section or key at its end when
  // absent. The file is replaced atomically (a temporary file beside it is
  // renamed over it), so a crash never leaves half a file. Throws
  // IniWriteError, leaving the file as it is, when the file cannot be
  // written: a folder without write permission, a file that is read-only or
  // unreadable or not a regular file, a symbolic link whose target is not a
  // regular file that reads as an ini file; and for a value holding a line
  // break, which would smuggle in keys of its own.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);

 private:
  // The file a write replaces: the file, or a link's target. Throws
  // IniWriteError when it may not be replaced.
  std::filesystem::path WriteTarget() const;

  std::filesystem::path file_;
};

}  // namespace settings
