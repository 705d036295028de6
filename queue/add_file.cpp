#include "queue/add_file.h"

#include "engine/probe.h"
#include "queue/output_name.h"
#include "queue/records.h"
#include "queue/texts.h"

namespace queue {
namespace {

void LogBlock(AddHost& host, const std::string& text) {
  host.Log("");
  host.Log(text);
  host.Log("");
}

Row BuildRow(const TInputOptions& in, const TOutputOptions& out, int task,
             const FormatChoice& format, const catalogue::WorkingFields& w,
             const TFileStreamInfo& info, int64_t fileSize) {
  Row r;
  r[colInputFile] = in.FileName;
  r[colDuration] = DurationText(info.Duration);
  r[colSize] = SizeText(fileSize);
  r[colOutputFile] = FileNamePart(out.FileName);
  r[colTaskNumber] = std::to_string(task + 1);
  r[colSelectionCode] = std::to_string(format.category * 100 + format.format + 100);
  r[colChoices] = BuildChoiceString(catalogue::StringOrderPositions(format.choices));
  r[colVideoCodec] = out.VideoCodec;
  r[colAudioCodec] = out.AudioCodec;
  r[colAudioChannels] = std::to_string(out.AudioChannels);
  r[colVideoTag] = out.VideoTag;
  r[colFileExt] = out.FileExt;
  r[colFrameSize] = out.FrameSize;
  r[colVideoBitrate] = std::to_string(out.VideoBitrate);
  r[colFrameRate] = out.FrameRate;
  r[colAudioBitrate] = std::to_string(out.AudioBitrate);
  r[colSampleRate] = std::to_string(out.AudioSampleRate);
  r[colAspect] = out.FrameAspectRatio;
  r[colNoVideo] = w.Video_DisableVideo ? "True" : "False";
  r[colTargetType] = w.Video_TargetType;
  r[colNormType] = w.Video_NormType;
  return r;
}

}  // namespace

bool LoadEngine(AddHost& host) {
  TFFmpegVCL& engine = host.Engine();
  if (engine.AVLibLoaded()) return true;
  if (engine.LoadAVLib(host.LibraryFolder())) return true;
  host.Log(engine.LastErrMsg());
  return false;
}

AddResult AddFile(AddHost& host, const std::string& path, std::string* reason) {
  std::string ignored;
  std::string& why = reason ? *reason : ignored;
  Queue& q = host.Entries();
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
  if (trant >= 0 && w.Video_OutPutFileName.empty()) {
    try {
      engine.RemoveTask(task);
    } catch (const EEngineError&) {
    }
    why = nameError;
    LogBlock(host, "***Cannot do convert, error: " + why);
    return AddResult::Ended;
  }
  if (const int selected = host.SelectedEntry(); selected >= 0) {
    // The selected entry's format is the one shown; it keeps its own choices.
    WriteProfileColumns(q, selected, w);
    WriteChoiceColumns(q, selected, format.choices);
  }
  w.ApplyChoices(format.choices);

  TOutputOptions out = OutputOptionsFromWorkingFields(w);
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

  if (out.FileName.empty()) out.FileName = w.Video_OutPutFileName;
  q.Append(BuildRow(in, out, task, format, w, info, fileSize));
  host.EntryAdded();
  q.StorePair(q.NextFreePair(), in, out);
  LogBlock(host, "***Can do convert.");
  return AddResult::Added;
}

}  // namespace queue
