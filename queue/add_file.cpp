/*
 * Adds one file to the queue. It checks for room, probes the file and opens an engine task. It
 * then settles the output name from the format profile and choices, and has the engine accept the
 * output record before the entry is stored. Any refusal after the task exists removes that task
 * again before returning. The row is built first and the record derived from it, so what the
 * engine checks matches what a batch start builds. Each outcome is logged as a block framed by
 * empty lines.
 */
#include "queue/add_file.h"

#include "engine/probe.h"
#include "queue/output_name.h"
#include "queue/entry.h"
#include "queue/entry_fields.h"
#include "queue/texts.h"

namespace queue {
namespace {

// Empty lines before and after set each outcome apart in the log.
void LogBlock(AddHost& host, const std::string& text) {
  host.Log("");
  host.Log(text);
  host.Log("");
}

// The new entry's row: the file's columns and the format's.
Row NewRow(const std::string& input, const std::string& output, int task, const FormatChoice& format,
           const catalogue::WorkingFields& settings, const TFileStreamInfo& info, int64_t fileSize) {
  Row r;
  r[colInputFile] = input;
  r[colDuration] = DurationText(info.Duration);
  r[colSize] = SizeText(fileSize);
  r[colOutputFile] = FileNamePart(output);
  r[colTaskNumber] = std::to_string(task + 1);
  WriteFormat(format, settings, r);
  return r;
}

}  // namespace

// A duration of 0 or less becomes -1 (unknown). Channels and sample rate are read only when the
// best audio index lies inside Streams; otherwise they keep SourceFacts' defaults.
SourceFacts FactsOf(const TFileStreamInfo& info) {
  SourceFacts f;
  f.durationUs = info.Duration > 0 ? info.Duration : -1;
  f.video = info.BestVideoStream >= 0;
  f.audio = info.BestAudioStream >= 0;
  if (f.audio && info.BestAudioStream < static_cast<int>(info.Streams.size())) {
    f.channels = info.Streams[info.BestAudioStream].Channels;
    f.sampleRate = info.Streams[info.BestAudioStream].SampleRate;
  }
  return f;
}

bool LoadEngine(AddHost& host) {
  TFFmpegVCL& engine = host.Engine();
  // A load is attempted only when the libraries are not loaded yet. A failure is logged and
  // returned, not thrown.
  if (engine.AVLibLoaded()) return true;
  if (engine.LoadAVLib(host.LibraryFolder())) return true;
  host.Log(engine.LastErrMsg());
  return false;
}

AddResult AddFile(AddHost& host, const std::string& path, std::string* reason) {
  std::string ignored;
  // why refers to the caller's string or to a local one, so the steps below set reasons without
  // null checks.
  std::string& why = reason ? *reason : ignored;
  Queue& q = host.Entries();
  // An entry needs both a row and a free record pair, so a missing free pair counts as full too.
  if (q.Full() || q.NextFreePair() < 0) {
    why = "the queue holds at most " + std::to_string(kMaxEntries) + " files";
    return AddResult::QueueFull;
  }
  TFFmpegVCL& engine = host.Engine();

  TFFProbe& probe = engine.Probe();
  if (!probe.LoadFile(path, "")) {
    why = probe.LastErrMsg();
    LogBlock(host, "***File load error: " + why);
    return AddResult::Skipped;
  }
  const TFileStreamInfo info = probe.FileStreamInfo();
  const int64_t fileSize = probe.FileSize();

  catalogue::WorkingFields& w = host.Working();
  w.Video_AddFileName = path;
  TInputOptions in = InitInputOptions();
  int task = -1;
  try {
    task = engine.AddTask(path, in);
    // The engine refuses either by a negative task or by throwing EEngineError. Both paths leave
    // the engine's text in why.
    if (task < 0) why = engine.LastErrMsg();
  } catch (const EEngineError& e) {
    why = e.what();
  }
  if (task < 0) {
    LogBlock(host, "***File open error: " + why);
    return AddResult::Ended;
  }
  host.Log("");
  host.Log(engine.FileInfoText(task));
  host.SetPreviewFile(path);

  const FormatChoice format = host.CurrentFormat();
  std::string nameError;
  const int trant = LoadFormatProfile(w, format.category, format.format, host.OutputFolder(),
                                      host.OverwriteOutput(), [&host] { return host.Interrupted(); }, &nameError);
  if (trant >= 0) host.SetTrantNumber(trant);
  // A profile that loaded but gave no output name means no usable name was found (nameError says
  // why). The opened task must then be removed before ending.
  if (trant >= 0 && w.Video_OutPutFileName.empty()) {
    try {
      // Errors from the removal are swallowed, so the reason reported stays the one that ended the
      // add.
      engine.RemoveTask(task);
    } catch (const EEngineError&) {
    }
    why = nameError;
    LogBlock(host, "***Cannot do convert, error: " + why);
    return AddResult::Ended;
  }
  ApplyChoices(w, format.choices);
  Row row = NewRow(path, w.Video_OutPutFileName, task, format, w, info, fileSize);
  // The record the engine checks now is the one the start will build.
  TOutputOptions out = OutputRecordOfRow(row);
  // The record carries the full output name from the working fields rather than the row's
  // file-name-only cell.
  out.FileName = w.Video_OutPutFileName;
  bool accepted = false;
  std::string refusal;
  try {
    accepted = engine.SetOutputFile(task, w.Video_OutPutFileName, out);
    if (!accepted) refusal = engine.LastErrMsg();
  } catch (const EEngineError& e) {
    refusal = e.what();
  }
  if (!accepted) {
    try {
      engine.RemoveTask(task);
    } catch (const EEngineError&) {
    }
    why = refusal;
    LogBlock(host, "***Cannot do convert, error: " + refusal);
    return AddResult::Ended;
  }

  // Row, facts and record pair are stored only after every check passed, so a refused file leaves
  // the queue unchanged.
  q.Append(std::move(row), FactsOf(info));
  host.EntryAdded();
  q.StorePair(q.NextFreePair(), in, out);
  LogBlock(host, "***Can do convert.");
  return AddResult::Added;
}

}  // namespace queue
