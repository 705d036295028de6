// quorvane-cli: the converter without a window, over the same catalogue,
// queue and engine as the window.
#include <algorithm>
#include <iostream>

#include "cli/commands.h"
#include "engine/logger.h"

int main(int argc, char** argv) {
  if (argc < 2) return cli::UsageError("a command is needed: formats, probe or convert");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << cli::UsageText();
    return 0;
  }
  if (command == "--version") {
    std::cout << cli::VersionText() << "\n";
    return 0;
  }
  cli::Args args(argv + 2, argv + argc);
  // FFmpeg's own messages go to stderr only when asked for (an operand after
  // "--" may be a file of that name).
  const auto verbose = std::find(args.begin(), std::find(args.begin(), args.end(), "--"), "--verbose");
  const bool showLog = verbose != args.end() && *verbose == "--verbose";
  if (showLog) args.erase(verbose);
  TQueueDispatcher dispatcher;
  TFFLogger logger(dispatcher);
  logger.SetLogLevel(showLog ? TLogLevel::llInfo : TLogLevel::llQuiet);
  logger.OnLog = [](uint32_t id, TLogLevel level, const std::string& msg) {
    std::cerr << TFFLogger::FormatLine(id, level, msg) << "\n";
  };
  cli::Context context{dispatcher};
  if (command == "formats") return cli::FormatsCommand(args);
  if (command == "probe") return cli::ProbeCommand(args);
  if (command == "convert") return cli::ConvertCommand(args, context);
  return cli::UsageError("unknown command: " + command);
}
