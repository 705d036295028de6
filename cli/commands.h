// The subcommands of quorvane-cli. Each returns the process's exit status:
// 0 success, 1 a file or task failed, 2 bad usage (with a one-line message
// on stderr naming the bad value).
#pragma once

#include <string>
#include <vector>

namespace cli {

using Args = std::vector<std::string>;

int FormatsCommand(const Args& args);
int ProbeCommand(const Args& args);
int ConvertCommand(const Args& args);

// Prints "quorvane-cli: <message>" and the usage hint to stderr; returns 2.
int UsageError(const std::string& message);

}  // namespace cli
