// The temporary files a conversion writes its output to, beside the output:
// "<folder>/.<name>.quorvane-<pid>-<8 hex digits>.part", created exclusively
// so that no file is ever overwritten by one, the name shortened when the
// output's own name leaves no room. The process id in the name tells whose a
// file is: at the start of a batch the files of processes that are gone are
// removed from the output folders, and nothing else (another running
// instance keeps its own).
//
// Any thread; the list of files that could not be removed is guarded inside.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace temp_files {

// A new, empty temporary file for the output path; empty with *err set to
// errno when none can be made.
std::string CreateBeside(const std::string& outputPath, int* err);

// True when name (without folder) is a temporary file name of this program;
// *pid is the process that made it.
bool Parse(const std::string& name, pid_t* pid);

// Removes from folder the temporary files, regular files of this user only,
// whose process is no longer alive, and those this process could not remove
// earlier. Returns the removed paths.
std::vector<std::string> RemoveStale(const std::string& folder);

// RemoveStale for the folder of each output path, each folder once; every
// removal is noted in the engine log.
void RemoveStaleBeside(const std::vector<std::string>& outputPaths);

// Removes path; when that fails (the folder became read-only, say), the
// file is remembered and tried again by RemoveStale for its folder.
void Remove(const std::string& path);

}  // namespace temp_files
