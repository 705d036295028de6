// quorvane-cli convert: adds each file as the window's queue does, rebuilds
// the tasks as the start of a batch does, and runs them.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "catalogue/formats.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "engine/dispatcher.h"
#include "engine/ffmpeg_vcl.h"
#include "engine/probe.h"
#include "queue/add_file.h"
#include "queue/output_name.h"
#include "queue/texts.h"
#include "run/batch_report.h"
#include "run/progress_texts.h"
#include "run/task_rebuild.h"
#include "settings/ini_file.h"
#include "settings/paths.h"
#include "settings/stored_settings.h"

namespace cli {
namespace {

// Set by the signal handler and polled by file adding, task rebuilding, the wait loop and the
// summary. It is atomic so the handler's store is seen by the main thread.
std::atomic<bool> g_interrupted{false};
// Only raises the flag; Execute's wait loop turns it into a stop of the engine.
extern "C" void OnSignal(int) { g_interrupted = true; }

// The convert command's parsed arguments. selectionCode stays -1 until --format is given, and
// Parse refuses to go on without it.
struct Options {
  int selectionCode = -1;
  std::optional<std::string> choices;
  std::optional<std::string> out;
  int jobs = 1;
  bool overwrite = false;
  TThreadPriority priority = TThreadPriority::tpNormal;
  bool json = false;
  std::vector<std::string> files;
};

// Accepts only 1 to 9 decimal digits, so stoi can neither throw nor overflow. Signs, spaces and an
// empty text are refused.
bool ParseInt(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  value = std::stoi(text);
  return true;
}

// Each input must be a file: a folder, a missing path or a device is named
// on one line of its own (convert adds files, not folders). Returns 0 or 2.
int CheckInputs(const std::vector<std::string>& files) {
  // Stops at the first bad input, so later inputs are not checked or named.
  for (const std::string& f : files) {
    std::error_code ec;
    // The error_code form does not throw. A missing path gets a status that fails exists().
    const auto status = std::filesystem::status(f, ec);
    std::string problem;
    if (std::filesystem::is_directory(status))
      problem = "is a folder: convert takes files (add the files in it by name)";
    else if (!std::filesystem::exists(status))
      problem = "no such input file";
    else if (!std::filesystem::is_regular_file(status))
      problem = "not a regular file: a pipe, a socket or a device cannot be converted";
    if (!problem.empty()) {
      std::cerr << "quorvane-cli: " << f << ": " << problem << "\n";
      return 2;
    }
  }
  return 0;
}

// Returns 0 when the arguments are good, -1 when help was asked for, else
// the usage error's status.
int Parse(const Args& args, Options& o) {
  ParsedArgs parsed;
  std::string error;
  // Only help has a short name (-h); overwrite and json are flags, and the rest take a value.
  if (!ParseArgs("convert", args,
                 {{"format", true}, {"choices", true}, {"out", true}, {"jobs", true}, {"priority", true},
                  {"overwrite"}, {"json"}, {"help", false, 'h'}},
                 &parsed, &error))
    return UsageError(error);
  if (parsed.Has("help")) {
    std::cout << UsageText();
    return -1;
  }
  // The code must be all digits and must name a catalogue entry. Non-digit text and an unlisted
  // number get the same message.
  if (const auto v = parsed.Value("format");
      v && (!ParseInt(*v, o.selectionCode) || !catalogue::FindBySelectionCode(o.selectionCode)))
    return UsageError("unknown selection code: " + *v);
  o.choices = parsed.Value("choices");
  o.out = parsed.Value("out");
  if (const auto v = parsed.Value("jobs"); v && (!ParseInt(*v, o.jobs) || o.jobs < 1 || o.jobs > 19))
    return UsageError("--jobs takes 1 to 19: " + *v);
  // Only these four names are accepted, matched exactly and case-sensitively.
  if (const auto v = parsed.Value("priority")) {
    const std::map<std::string, TThreadPriority> priorities = {{"idle", TThreadPriority::tpIdle},
                                                               {"lowest", TThreadPriority::tpLowest},
                                                               {"lower", TThreadPriority::tpLower},
                                                               {"normal", TThreadPriority::tpNormal}};
    const auto p = priorities.find(*v);
    if (p == priorities.end()) return UsageError("unknown priority: " + *v);
    o.priority = p->second;
  }
  o.overwrite = parsed.Has("overwrite");
  o.json = parsed.Has("json");
  o.files = parsed.operands;
  // The required parts are checked after every option, so a bad --jobs is reported before a
  // missing --format.
  if (o.selectionCode < 0) return UsageError("convert needs --format SELECTION_CODE");
  if (o.files.empty()) return UsageError("convert needs at least one file");
  // The input files are checked only once all the options are good.
  return CheckInputs(o.files);
}

// The front-end of one conversion run: the queue, the engine and the format
// chosen on the command line.
class Run final : public queue::AddHost {
 public:
  // The engine's callbacks capture this, so a Run must stay in place while the engine can still
  // report.
  Run(const Options& o, queue::FormatChoice format, std::string folder, TQueueDispatcher& dispatcher)
      : o_(o),
        format_(std::move(format)),
        folder_(std::move(folder)),
        dispatcher_(dispatcher),
        engine_(dispatcher_) {
    engine_.OnProgress = [this](const TProgressInfo& i) { Progress(i); };
    engine_.OnTerminate = [this](const TTerminateInfo& i) { Terminate(i); };
  }

  int Execute();

  TFFmpegVCL& Engine() override { return engine_; }
  queue::Queue& Entries() override { return queue_; }
  catalogue::WorkingFields& Working() override { return working_; }
  // The window's hooks for logging, the task number, the preview and new entries have no use here
  // and do nothing.
  void Log(const std::string&) override {}
  queue::FormatChoice CurrentFormat() override { return format_; }
  std::string OutputFolder() override { return folder_; }
  bool OverwriteOutput() override { return o_.overwrite; }
  void SetTrantNumber(int) override {}
  void SetPreviewFile(const std::string&) override {}
  void EntryAdded() override {}
  // The engine's libraries are looked for in LibAV beside the executable.
  std::string LibraryFolder() override { return (settings::ExecutableDir() / "LibAV").string(); }
  // Lets the adding code give up early once a signal arrives.
  bool Interrupted() override { return g_interrupted; }

 private:
  void Progress(const TProgressInfo& info);
  void Terminate(const TTerminateInfo& info);
  void Report(const char* event, int task, const run::ProgressCells* cells, bool finished,
              const std::string* error);
  std::string OutputOf(int task) const;
  // The closing line (or JSON object) and the exit status.
  int Summary() const;

  const Options& o_;
  queue::FormatChoice format_;
  std::string folder_;
  TQueueDispatcher& dispatcher_;
  TFFmpegVCL engine_;
  queue::Queue queue_;
  catalogue::WorkingFields working_;
  run::Rebuild rebuild_;
  // Files that AddFile refused; they are counted in batch_ as never converted.
  int notAdded_ = 0;
  run::BatchReport batch_;  // the tasks' outcomes, the files never converted counted as failed
  // Set by the engine's report with a negative task index; the wait loop in Execute ends on it.
  bool batchEnded_ = false;
};

// The folder joined with the entry's output-file column. The result is empty for a task with no
// queue row, such as the batch end's -1.
std::string Run::OutputOf(int task) const {
  const int row = rebuild_.RowOf(task);
  if (row < 0) return {};
  return queue::JoinPath(folder_, queue_.Cell(row, queue::colOutputFile));
}

void Run::Report(const char* event, int task, const run::ProgressCells* cells, bool finished,
                 const std::string* error) {
  // One JSON object per line with every key always present. Missing values are written as empty
  // strings, an fps of 0 and a null error.
  if (o_.json) {
    JsonWriter j;
    j.BeginObject();
    j.Key("event").String(event);
    j.Key("task").Int(task);
    j.Key("percent").String(cells ? cells->percent : "");
    j.Key("fps").Int(cells && cells->fps ? std::stoi(*cells->fps) : 0);
    j.Key("time_text").String(cells ? cells->position : "");
    j.Key("size_text").String(cells ? cells->size : "");
    j.Key("finished").Bool(finished);
    j.Key("error");
    if (error)
      j.String(*error);
    else
      j.Null();
    j.Key("output").String(OutputOf(task));
    j.EndObject();
    std::cout << j.Text() << std::endl;
    return;
  }
  // Plain output prints progress lines and task ends only; batch_end prints nothing, since the
  // summary follows. Tasks are numbered from 1 here and from 0 in JSON.
  if (std::string(event) == "progress") {
    std::cout << "[" << task + 1 << "] " << cells->percent << "  " << cells->position << "  "
              << cells->size << (cells->fps ? "  " + *cells->fps + " fps" : "") << std::endl;
  } else if (std::string(event) == "end") {
    // A task that neither finished nor raised an error is reported as stopped.
    std::cout << "[" << task + 1 << "] "
              << (finished ? "done: " + OutputOf(task)
                           : error ? "failed: " + *error : std::string("stopped"))
              << std::endl;
  }
}

// The window shows what the engine reports, 101% included while the
// engine's position passes its length estimate; a log line here never says
// more than all of it.
run::ProgressCells CappedCells(const TProgressInfo& info) {
  // Percent and size come from a copy whose position is capped at the length estimate, while the
  // position text comes from the real report. With an estimate of 100 s and a position of 103 s,
  // the line reads as 100 s done but still shows 103 s. An estimate of 0 caps nothing.
  TProgressInfo capped = info;
  if (capped.TotalDuration > 0) capped.CurrentDuration = std::min(capped.CurrentDuration, capped.TotalDuration);
  run::ProgressCells cells = run::ProgressCellsOf(capped);
  cells.position = run::ProgressCellsOf(info).position;
  return cells;
}

void Run::Progress(const TProgressInfo& info) {
  const run::ProgressCells cells = CappedCells(info);
  Report("progress", info.TaskIndex, &cells, false, nullptr);
}

void Run::Terminate(const TTerminateInfo& info) {
  // A negative task index ends the whole batch. The batch counts as finished only with no
  // interrupt and no failed task.
  if (info.TaskIndex < 0) {
    batchEnded_ = true;
    Report("batch_end", -1, nullptr, !g_interrupted && batch_.Failed() == 0, nullptr);
    return;
  }
  // Counted before the report, so the summary that follows the batch includes this task.
  batch_.TaskEnded(info);
  const std::string error = info.ExceptionMsg;
  Report("end", info.TaskIndex, nullptr, info.Finished, info.Exception ? &error : nullptr);
}

int Run::Execute() {
  // Without the engine no file can be added, so the run ends with status 1 before touching any
  // input.
  if (!queue::LoadEngine(*this)) {
    std::cerr << "quorvane-cli: " << engine_.LastErrMsg() << "\n";
    return 1;
  }
  for (const std::string& file : o_.files) {
    if (g_interrupted) break;  // nothing runs yet: nothing to clean up
    std::string why;
    // AddFile builds the queue entry from the working fields. Any other result is counted and
    // named with its reason, and the remaining files are still tried.
    if (queue::AddFile(*this, file, &why) == queue::AddResult::Added) continue;
    ++notAdded_;
    std::cerr << "quorvane-cli: not added: " << file << ": " << why << "\n";
  }
  // Starts the report with no task and the files not added, so a run that converts nothing still
  // counts them in the summary.
  batch_.Begin(0, notAdded_);
  if (!queue_.Empty() && !g_interrupted) {
    // Names taken twice in the batch are numbered: no prompt can ask here.
    rebuild_ = run::RebuildTasks(queue_, engine_, {folder_, o_.overwrite, [] { return g_interrupted.load(); }},
                                 queue::ClashRule::Number);
    if (rebuild_.clash) {
      // No free name for an entry: nothing was started, nothing converts.
      const std::string& file = queue_.Cell(rebuild_.clash->row, queue::colInputFile);
      std::cerr << "quorvane-cli: not converted: " << file << ": " << rebuild_.clash->error << "\n";
      // Every queued entry is now counted as not converted, together with the files not added.
      batch_.Begin(0, notAdded_ + queue_.Count());
      return Summary();
    }
    // A refused row is named on stderr but does not keep the other rows from running.
    for (const auto& refused : rebuild_.refused) {
      const std::string& file = queue_.Cell(refused.row, queue::colInputFile);
      std::cerr << "quorvane-cli: not converted: " << file << ": " << refused.error << "\n";
    }
    // The tasks the rebuild made, and every file that will not convert: those not added plus those
    // refused.
    batch_.Begin(static_cast<int>(rebuild_.rowOfTask.size()),
                 notAdded_ + static_cast<int>(rebuild_.refused.size()));
    engine_.SetThreadPriority(o_.priority);
    engine_.Start(o_.jobs);
    bool stopped = false;
    // WaitFor runs the engine's dispatched reports on this thread until its predicate holds or a
    // second passes. The loop goes on until batchEnded_ is set. The first interrupt wakes it once
    // to call Stop; after that only the batch end wakes it early.
    while (!dispatcher_.WaitFor([&] { return batchEnded_ || (g_interrupted && !stopped); }, 1000) ||
           !batchEnded_) {
      if (g_interrupted && !stopped) {
        stopped = true;
        engine_.Stop(true);  // breaks the tasks off; their temporary files go
      }
    }
  }
  return Summary();
}

int Run::Summary() const {
  const int finished = batch_.Converted(), failed = batch_.Failed(), stopped = batch_.Stopped();
  if (o_.json) {
    JsonWriter j;
    j.BeginObject();
    j.Key("event").String("summary");
    j.Key("finished").Int(finished);
    j.Key("failed").Int(failed);
    j.Key("stopped").Int(stopped);
    j.Key("interrupted").Bool(g_interrupted);
    j.EndObject();
    std::cout << j.Text() << std::endl;
  } else {
    std::cout << finished << " converted, " << failed << " failed, " << stopped << " stopped"
              << (g_interrupted ? ", interrupted" : "") << std::endl;
  }
  // Status 0 needs at least one converted file, none failed or stopped, and no interrupt. A run
  // that converts nothing exits with 1.
  return failed == 0 && stopped == 0 && !g_interrupted && finished > 0 ? 0 : 1;
}

// Without --out, the output folder comes from the settings file the executable's paths name, or
// that paths' default folder.
std::string StoredOutputFolder() {
  const settings::AppPaths paths = settings::AppPaths::ForExecutable();
  return settings::PeekOutputFolder(settings::IniFile(paths.iniFile), paths.defaultOutputFolder);
}

}  // namespace

int ConvertCommand(const Args& args, Context& context) {
  Options o;
  // Parse returns -1 after printing help, which exits 0; any other nonzero value is passed on as
  // the exit status.
  if (const int status = Parse(args, o)) return status < 0 ? 0 : status;
  // Parse has already checked the selection code, so the lookup here cannot come back empty.
  const catalogue::Entry entry = *catalogue::FindBySelectionCode(o.selectionCode);
  // The format starts with its default choices; --choices replaces all six from the positions it
  // gives.
  queue::FormatChoice format{entry.category->position, entry.format->index,
                             catalogue::DefaultChoices(entry.formatCode())};
  if (o.choices) {
    std::array<int, 6> positions{};
    // A string that does not parse and positions the format's lists lack both give the same usage
    // error.
    if (!queue::ParseChoiceString(*o.choices, positions) ||
        !catalogue::ChoicesAt(entry.formatCode(), positions, format.choices))
      return UsageError("malformed choice string: " + *o.choices);
  }
  const std::string folder = o.out ? *o.out : StoredOutputFolder();
  std::error_code ec;
  // Creates the folder if it is missing. A failure shows up in the checks below rather than here.
  std::filesystem::create_directories(folder, ec);
  // The folder must be writable and searchable, since the output files are created inside it.
  if (!std::filesystem::is_directory(folder, ec) || access(folder.c_str(), W_OK | X_OK) != 0)
    return UsageError("output folder is not writable: " + folder);

  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  // sa_flags is zero, so a blocking call interrupted by one of these signals returns EINTR instead
  // of restarting.
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // A reader of the reports that goes away ("| head -1") stops the batch like
  // an interrupt, instead of killing the process over its temporary files.
  sigaction(SIGPIPE, &sa, nullptr);
  // Run lives in this frame for the whole batch, since the engine's callbacks point into it.
  Run run(o, format, folder, context.dispatcher);
  return run.Execute();
}

const char* UsageText() {
  return "usage: quorvane-cli formats [--json]\n"
         "       quorvane-cli probe [--json] FILE...\n"
         "       quorvane-cli convert --format SELECTION_CODE [--choices CHOICE_STRING] [--out DIR]\n"
         "                            [--jobs N] [--overwrite] [--priority idle|lowest|lower|normal]\n"
         "                            [--json] [--] FILE...\n"
         "       quorvane-cli --version | --help\n"
         "Options take their value as \"--out DIR\" or \"--out=DIR\"; \"--\" ends the options.\n"
         "--verbose with any command shows FFmpeg's messages on stderr.\n";
}

std::string VersionText() { return "quorvane-cli 15.7.0.0"; }

int UsageError(const std::string& message) {
  // An empty message prints only the line pointing to help.
  if (!message.empty()) std::cerr << "quorvane-cli: " << message << "\n";
  std::cerr << "Try \"quorvane-cli --help\" for more.\n";
  return 2;
}

}  // namespace cli
