// The keys of option.ini and how each is read, repaired and written. A key is
// read with "Error" as the fallback; an absent, empty or "Error" value (and,
// for keys with a fixed list of values, any value outside it) is written back
// as the key's default, which then applies. Writes may throw IniWriteError;
// the operation that was writing stops there.
#pragma once

#include <initializer_list>
#include <string>

#include "settings/ini_file.h"

namespace settings {

// A read value that stands for "not set": empty, "Error", or not a text
// at all (a NUL or another control character, bytes that are not UTF-8),
// which would be cut short or misread on its way to its use.
bool IsMissing(const std::string& value);
// A stored folder that can be used: present (above) and an absolute path
// that fits the system's limit.
bool IsFolderValue(const std::string& value);

// Reads section/key; when missing or not one of allowed (an empty list allows
// any value), writes fallbackDefault back and returns it.
std::string ReadOrRepair(IniFile& ini, const std::string& section, const std::string& key,
                         const std::string& fallbackDefault,
                         std::initializer_list<const char*> allowed = {});

// The output folder at start-up: the stored one (created with its parents
// when absent; used even when that fails), or the default folder, created and
// written when the file, the key or its value is missing.
std::string ReadOutputFolder(IniFile& ini, const std::string& defaultFolder);
// The output folder as stored, without repairing the file: the stored one
// when usable, else the default.
std::string PeekOutputFolder(const IniFile& ini, const std::string& defaultFolder);
// Writes the folder only when it names an existing folder; returns whether it did.
bool WriteOutputFolder(IniFile& ini, const std::string& folder);

// The options of the options dialog as stored, after repair.
struct StoredOptions {
  int threadCount = 1;     // the count list's entry; every start begins at "1"
  int afterDone = 0;       // 0 open folder, 1 power off, 2 sound, 3 nothing
  int threadPriority = 3;  // 0 idle, 1 lowest, 2 lower, 3 normal
  int overwriteFile = 1;   // 0 overwrite, 1 rename automatically
  bool showPreview = false;
};

// Reads Thread_Count, After_Done, Thread_Priority, Overwrite_File and
// Show_Preview in that order, repairing each. Thread_Count: "0" and "1" are
// kept, any other value is rewritten as "0"; the count starts at 1 in any case.
StoredOptions ReadOptions(IniFile& ini);

// The dialog's state to store; a choice of -1 (no button selected in its
// group) is not written.
struct OptionsToWrite {
  std::string threadCountText;  // written when the multi-thread box is ticked
  bool multiThread = true;
  int afterDone = -1;
  bool showPreview = false;
  int threadPriority = -1;
  int overwriteFile = -1;
};
// Thread_Count, After_Done, Show_Preview, Thread_Priority, Overwrite_File in
// that order, each at once.
void WriteOptions(IniFile& ini, const OptionsToWrite& o);

}  // namespace settings
