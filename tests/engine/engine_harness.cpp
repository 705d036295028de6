/*
 * Drives a TFFmpegVCL engine from tests on the calling thread. Engine routes the engine's
 * callbacks into in-order lists of reports and previews. Run and WaitForBatchEnd serve the
 * TQueueDispatcher until a new batch-end report arrives. CatalogueRecord builds an output record
 * from a catalogue format's profile and choice lists through the queue's own functions. Convert
 * runs one task in an Engine of its own and returns the refusal, or the end report, progress
 * reports and log lines.
 */
#include "tests/engine/engine_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "catalogue/formats.h"
#include "catalogue/profiles.h"
#include "catalogue/working_fields.h"
#include "engine/logger.h"
#include "queue/entry_fields.h"

namespace fs = std::filesystem;

namespace harness {

namespace {
// No conversion of the tests' tiny media comes near this; it only keeps a
// broken engine from hanging the test run.
constexpr int kSafetyBoundMs = 600000;
}  // namespace

TOutputOptions CatalogueRecord(int formatCode, const std::map<catalogue::ChoiceKind, std::string>& choices) {
  const catalogue::Profile* profile = catalogue::ProfileFor(formatCode);
  const catalogue::FormatChoices* lists = catalogue::ChoicesFor(formatCode);
  EXPECT_TRUE(profile && lists) << formatCode;
  // A missing profile or choice list fails the test through the EXPECT above, and the default
  // record is returned so callers still get a value.
  if (!profile || !lists) return InitOutputOptions();
  catalogue::WorkingFields w;
  queue::LoadProfile(w, *profile);
  for (int k = 0; k < catalogue::kChoiceKinds; ++k) {
    const auto kind = static_cast<catalogue::ChoiceKind>(k);
    const catalogue::ChoiceAssignment& a = (*lists)[kind];
    auto chosen = choices.find(kind);
    // Each choice kind is applied once, in kind order. A kind absent from choices takes its list's
    // default item, so a map with one entry changes only that list.
    queue::ApplyChoice(w, kind, chosen != choices.end() ? chosen->second : std::string(a.list->items[a.defaultPosition]));
  }
  return queue::OutputRecord(w);
}

std::string OutputExt(int formatCode) {
  const catalogue::Profile* p = catalogue::ProfileFor(formatCode);
  return p ? std::string(p->outputExt) : std::string();
}

std::vector<int> FormatCodes() {
  std::vector<int> codes;
  for (const auto& e : catalogue::AllFormats()) codes.push_back(e.formatCode());
  return codes;
}

bool IsAudioFormat(int formatCode) {
  const catalogue::Profile* p = catalogue::ProfileFor(formatCode);
  return p && p->disableVideo;
}

Engine::Engine() {
  engine.OnProgress = [this](const TProgressInfo& p) { reports.push_back({Report::Progress, p, {}}); };
  engine.OnTerminate = [this](const TTerminateInfo& t) {
    reports.push_back({Report::End, {}, t});
    // A negative task index marks the end of the whole batch. Counting these lets WaitForBatchEnd
    // tell a new batch end from earlier ones.
    if (t.TaskIndex < 0) ++batchEnds;
  };
  engine.OnPreviewFrame = [this](const TPreviewFrame& f) { previews.push_back(f); };
}

Engine::~Engine() {
  // Stopping first and then draining the dispatcher delivers queued callbacks while this object's
  // lists still exist.
  engine.Stop(true);
  dispatcher.RunPending();
}

int Engine::Add(const std::string& input, const std::string& output, TOutputOptions record, TInputOptions in) {
  const int t = engine.AddTask(input, in);
  if (t < 0) {
    error = engine.LastErrMsg();
    return -1;
  }
  if (!engine.SetOutputFile(t, output, record)) {
    error = engine.LastErrMsg();
    // The refused task is removed, so a failed Add leaves no task behind.
    engine.RemoveTask(t);
    return -1;
  }
  return t;
}

bool Engine::Run(int count) {
  engine.Start(count);
  return WaitForBatchEnd();
}

bool Engine::WaitForBatchEnd() {
  // The count is taken before waiting, so only a batch end arriving after this call ends the wait.
  const int before = batchEnds;
  const bool ended = dispatcher.WaitFor([&] { return batchEnds > before; }, kSafetyBoundMs);
  EXPECT_TRUE(ended) << "the batch did not end";
  return ended;
}

std::vector<TTerminateInfo> Engine::Ends() const {
  std::vector<TTerminateInfo> out;
  for (const Report& r : reports)
    if (r.kind == Report::End && r.end.TaskIndex >= 0) out.push_back(r.end);
  return out;
}

TTerminateInfo Engine::EndOf(int task) const {
  for (const Report& r : reports)
    if (r.kind == Report::End && r.end.TaskIndex == task) return r.end;
  ADD_FAILURE() << "no end report for task " << task;
  return {};
}

Converted Convert(const std::string& input, const std::string& output, const TOutputOptions& record,
                  const TInputOptions& in) {
  Engine e;
  Converted c;
  // The logger posts through this Engine's dispatcher, so its lines reach c.log while Run serves
  // it.
  TFFLogger logger(e.dispatcher);
  logger.OnLog = [&c](uint32_t, TLogLevel, const std::string& line) { c.log.push_back(line); };
  const int t = e.Add(input, output, record, in);
  if (t < 0) {
    c.refusal = e.error;
    return c;
  }
  c.added = true;
  // Run's result is not checked here. A batch that never ends has already failed inside
  // WaitForBatchEnd, and EndOf then reports the missing end.
  e.Run(1);
  c.end = e.EndOf(t);
  for (const Report& r : e.reports)
    if (r.kind == Report::Progress) c.progress.push_back(r.progress);
  return c;
}

bool Converted::Logged(const std::string& part) const {
  return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code overload, a missing folder gives an empty list instead of throwing.
  // Sorting makes comparisons independent of directory order.
  for (const auto& entry : fs::directory_iterator(dir, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace harness
