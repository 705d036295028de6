// The subcommands of quorvane-cli. Each returns the process's exit status:
// 0 success, 1 a file or task failed, 2 bad usage (with a one-line message
// on stderr naming the bad value).
#pragma once

#include <string>
#include <vector>

#include "engine/dispatcher.h"

namespace cli {

using Args = std::vector<std::string>;

// The process's main thread: engine reports and FFmpeg's log lines run here.
struct Context {
  TQueueDispatcher& dispatcher;
};

int FormatsCommand(const Args& args);
int ProbeCommand(const Args& args);
int ConvertCommand(const Args& args, Context& context);

// Prints "quorvane-cli: <message>" and a line pointing to --help to stderr;
// returns 2.
int UsageError(const std::string& message);
// The usage text, for --help.
const char* UsageText();
// "quorvane-cli 15.7.0.0", for --version.
std::string VersionText();

}  // namespace cli
