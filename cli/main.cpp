// quorvane-cli: the converter without a window, over the same catalogue,
// queue and engine as the window.
#include <cstdio>

#include "cli/commands.h"

int main(int argc, char** argv) {
  if (argc < 2) return cli::UsageError("a command is needed: formats, probe or convert");
  const std::string command = argv[1];
  const cli::Args args(argv + 2, argv + argc);
  if (command == "formats") return cli::FormatsCommand(args);
  if (command == "probe") return cli::ProbeCommand(args);
  if (command == "convert") return cli::ConvertCommand(args);
  if (command == "--help" || command == "-h" || command == "help") {
    cli::UsageError("");
    return 0;
  }
  return cli::UsageError("unknown command: " + command);
}
