// option.ini: an ini file of our own. Sections and keys are found without
// regard to letter case; the order of sections and keys stays as written.
// Every read looks at the file on disk, every write replaces it at once.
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
  // IniWriteError when the file cannot be written, and for a value holding a
  // line break, which would smuggle in keys of its own.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);

 private:
  std::filesystem::path file_;
};

}  // namespace settings
