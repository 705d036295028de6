// quorvane-cli probe [--json] FILE...: what each file holds.
#include <filesystem>
#include <iostream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "engine/probe.h"
#include "queue/texts.h"

namespace cli {

int ProbeCommand(const Args& args) {
  ParsedArgs parsed;
  std::string error;
  // A parse failure becomes a usage error carrying ParseArgs' message.
  if (!ParseArgs("probe", args, {{"json"}, {"help", false, 'h'}}, &parsed, &error)) return UsageError(error);
  // The comma operator prints the usage text and then returns 0.
  if (parsed.Has("help")) return std::cout << UsageText(), 0;
  const bool json = parsed.Has("json");
  const std::vector<std::string>& files = parsed.operands;
  if (files.empty()) return UsageError("probe needs at least one file");

  bool allOk = true;
  // The array is built on every run, but without --json no objects go into it and it is never
  // printed.
  JsonWriter j;
  j.BeginArray();
  for (const std::string& file : files) {
    TFFProbe probe;
    std::error_code ec;
    // A pipe or a device would keep the probe waiting for data.
    const bool regular = std::filesystem::is_regular_file(file, ec);
    // LoadFile runs only for a regular file; other paths get a fixed error text.
    const bool ok = regular && probe.LoadFile(file, "");
    const std::string error = regular ? probe.LastErrMsg() : "not a regular file";
    // A failed file makes the exit status 1, but the files after it are still probed.
    allOk = allOk && ok;
    const int64_t duration = ok ? probe.FileStreamInfo().Duration : 0;
    const int64_t size = ok ? probe.FileSize() : 0;
    if (json) {
      j.BeginObject();
      j.Key("file").String(file);
      j.Key("ok").Bool(ok);
      j.Key("duration_text").String(ok ? queue::DurationText(duration) : "N/A");
      j.Key("size_text").String(queue::SizeText(size));
      // A negative duration is written as 0 here, while duration_text formats the value as it is.
      j.Key("duration_us").Int(duration > 0 ? duration : 0);
      j.Key("size_bytes").Int(size);
      j.Key("info_text").String(ok ? probe.FileInfoText() : "");
      j.Key("error");
      // On success the error is null, otherwise a string, so a reader can test this one field.
      if (ok)
        j.Null();
      else
        j.String(error);
      j.EndObject();
    } else if (ok) {
      std::cout << file << "\n  " << queue::DurationText(duration) << ", " << queue::SizeText(size)
                << "\n" << probe.FileInfoText() << "\n";
    } else {
      std::cout << file << "\n  error: " << error << "\n";
    }
  }
  j.EndArray();
  if (json) std::cout << j.Text() << "\n";
  return allOk ? 0 : 1;
}

}  // namespace cli
