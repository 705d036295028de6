/*
 * Builds the open request for a task's input, opens the input to learn its streams, and checks and
 * stores the output plan. OpenTaskInput goes through InputRequest and must run before
 * SetTaskOutput, since the plan is built from task.inputInfo and task.inputPath.
 */
#include "engine/task.h"

#include "engine/messages.h"

bool InputRequest(const TTask& task, av::Dict* options, media::OpenRequest* request, std::string* error) {
  av::OptionList extra;
  std::string bad;
  if (!av::ParseOptionLines(task.input.ExtOptions, extra, &bad)) {
    *error = msg::InvalidOption(bad, "", "the input", "not of the form name=value");
    return false;
  }
  // The extra options go into the caller's dictionary, so request->options points at storage the
  // caller keeps alive.
  for (const auto& [key, value] : extra) options->Set(key, value);
  request->path = task.inputPath;
  request->formatName = task.input.FileFormat;
  request->options = options;
  return true;
}

bool OpenTaskInput(TTask& task, media::TAnalysedInput candidate, std::string* error) {
  av::Dict options;
  media::OpenRequest request;
  if (!InputRequest(task, &options, &request, error)) return false;
  request.analysed = &candidate;
  const bool plain = options.Empty();  // opened as anyone else would open it
  av::InputFormatPtr ic = media::OpenInput(request, error);
  if (!ic) return false;
  const int program = task.input.ProgramID;
  // A negative ProgramID means no program was chosen. Otherwise the program must offer at least
  // one audio or video stream.
  if (program >= 0 && media::ChooseStreams(ic.get(), program).None()) {
    *error = "The input has no program " + std::to_string(program) + " with audio or video";
    return false;
  }
  // The streams the plan is made for are those the demuxer will take.
  task.inputInfo = media::DescribeStreams(ic.get(), program);
  task.inputInfoText = media::InfoText(ic.get(), task.inputPath);
  if (plain) task.analysed = media::TAnalysedInput(std::move(ic), request.path, request.formatName);
  return true;
}

bool SetTaskOutput(TTask& task, const std::string& path, const TOutputOptions& options, std::string* error) {
  // This is cleared first, so a failed plan leaves the task with no output, even if one was set
  // before.
  task.hasOutput = false;
  TOutputPlan plan;
  if (!BuildOutputPlan(options, task.inputInfo, task.inputPath, path, &plan, error)) return false;
  task.output = options;
  task.plan = std::move(plan);
  task.hasOutput = true;
  return true;
}
