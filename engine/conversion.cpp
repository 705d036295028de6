#include "engine/conversion.h"

#include <algorithm>
#include <cinttypes>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/audio_pipe.h"
#include "engine/copy_pipe.h"
#include "engine/demux.h"
#include "engine/logger.h"
#include "engine/messages.h"
#include "engine/metadata.h"
#include "engine/mux.h"
#include "engine/progress.h"
#include "engine/stream_pipe.h"
#include "engine/video_pipe.h"

namespace {

using Clock = std::chrono::steady_clock;

// Packets that may wait for a stream whose decoder has not yet told its
// format before that stream is given up.
constexpr size_t kMaxQueuedPackets = 4096;

std::string TimeText(int64_t us) {
  const int64_t s = std::max<int64_t>(us, 0) / 1000000;
  char buf[32];
  snprintf(buf, sizeof buf, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, s / 3600, s / 60 % 60, s % 60);
  return buf;
}

// The streams an output may have, in their output order, and the pipe that
// makes each from the input stream the demuxer chose.
struct TStreamKind {
  int (TDemuxer::*chosen)() const;
  std::unique_ptr<TStreamPipe> (*make)(TPipeHost& host, AVStream* stream);
};
const TStreamKind kStreamKinds[] = {
    {&TDemuxer::VideoStream,
     [](TPipeHost& host, AVStream* st) -> std::unique_ptr<TStreamPipe> { return std::make_unique<TVideoPipe>(host, st); }},
    {&TDemuxer::AudioStream,
     [](TPipeHost& host, AVStream* st) -> std::unique_ptr<TStreamPipe> { return std::make_unique<TAudioPipe>(host, st); }},
    {&TDemuxer::SubtitleStream,
     [](TPipeHost& host, AVStream* st) { return TCopyPipe::Make(host, st, "subtitle", host.Plan().subtitleLanguage); }},
};

// Drives one conversion: reads the input, hands each packet to the pipe of
// its stream, ends the pipes, writes the trailer and moves the file into
// place, with progress, pause and stop along the way.
class Conversion final : private TPipeHost {
 public:
  Conversion(const TTask& task, const TOutputPlan& plan, const TConversionHost& host)
      : task_(task), plan_(plan), host_(host), control_(*host.control) {}

  TConversionResult Run() {
    const bool ok = control_.WaitWhilePaused() && Open() && ReadAll() && Drain() && Finish();
    TConversionResult result;
    if (ok) {
      result.outcome = TOutcome::Finished;
    } else if (control_.Stopped()) {  // a read or a write broken off by the stop is no failure
      result.outcome = TOutcome::Stopped;
    } else {
      result.outcome = TOutcome::Failed;
      result.message = error_.empty() ? "The conversion failed" : error_;
    }
    if (meter_) host_.progress(meter_->Final(Clock::now(), muxer_.BytesWritten()));
    muxer_.Discard();
    return result;
  }

 private:
  // --- what the pipes are given ---------------------------------------------

  const TOutputPlan& Plan() const override { return plan_; }
  const TDemuxer& Input() const override { return demux_; }
  TMuxer& Output() override { return muxer_; }
  const TConversionHost& Engine() const override { return host_; }
  TProgressMeter& Meter() override { return *meter_; }
  std::string* Error() override { return &error_; }

  bool Fail(std::string text) override {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }
  bool FailAv(const std::string& what, int err) { return Fail(what + ": " + av::ErrorText(err)); }
  void Note(TLogLevel level, const std::string& text) override {
    EngineLog(level, "Task " + std::to_string(host_.taskIndex) + ": " + text);
  }

  // Nothing is written and nothing finishes while the batch is paused: every
  // write waits here. False once stopped.
  bool Hold() override {
    Clock::duration pausedFor{};
    const bool go = control_.WaitWhilePaused(&pausedFor);
    if (meter_) meter_->Paused(pausedFor);
    return go;
  }

  int Write(int slot, AVPacket* pkt, AVRational timeBase) override {
    const int ret = muxer_.Write(slot, pkt, timeBase, &error_);
    if (ret >= 0 && !muxer_.HeaderWritten() && muxer_.Queued() > kMaxQueuedPackets && !Settled())
      return AVERROR_EXTERNAL;
    return ret;
  }

  // The header, once every stream's format is known, or once too many
  // packets wait for a stream that does not tell it.
  bool Settled() override {
    if (muxer_.HeaderWritten()) return true;
    if (muxer_.Queued() > kMaxQueuedPackets) GiveUpWaitingStreams();
    if (!muxer_.AllSettled()) return true;
    return Hold() && muxer_.WriteHeader(&error_);
  }

  void GiveUpWaitingStreams() {
    for (auto& p : pipes_)
      if (p->Waiting()) p->GiveUp();
  }

  // --- setting up ---------------------------------------------------------

  bool Open() {
    if (SameFile(task_.inputPath, plan_.path))
      return Fail("The output file is the input file itself: \"" + plan_.path + "\"");
    if (!demux_.Open(task_, control_, &error_)) return false;
    if (demux_.DurationUs() > 0 && demux_.SkipUs() >= demux_.DurationUs())
      return Fail("The start offset " + TimeText(demux_.SkipUs()) + " lies beyond the end of the input (" +
                  TimeText(demux_.DurationUs()) + ")");
    if (!muxer_.Create(plan_, control_, &error_)) return false;
    Note(TLogLevel::llInfo, "converting \"" + task_.inputPath + "\" to \"" + plan_.path + "\"");
    for (const std::string& note : plan_.notes) Note(TLogLevel::llWarning, note);

    MakePipes();
    const auto audio = byStream_.find(demux_.AudioStream());
    keep::KeepFromInput(demux_, muxer_, plan_, audio != byStream_.end() ? audio->second->Slot() : -1,
                        [this](const std::string& text) { Note(TLogLevel::llInfo, text); });
    for (auto& p : pipes_)
      if (!p->Open()) return false;

    const int64_t remaining = ExpectedUs();
    const int64_t total = plan_.length > 0 ? (remaining > 0 ? std::min(plan_.length, remaining) : plan_.length)
                                           : remaining;
    meter_ = std::make_unique<TProgressMeter>(host_.taskIndex, total, Clock::now());
    return Settled();
  }

  void MakePipes() {
    for (const TStreamKind& kind : kStreamKinds) {
      const int index = (demux_.*kind.chosen)();
      if (index < 0) continue;
      std::unique_ptr<TStreamPipe> p = kind.make(*this, demux_.Stream(index));
      if (!p) continue;
      byStream_[index] = p.get();
      pipes_.push_back(std::move(p));
    }
  }

  // Length of the input part to convert as its streams tell it (0 unknown).
  int64_t ExpectedUs() const {
    int64_t streams = 0;
    for (const auto& p : pipes_) {
      const std::optional<int64_t> length = p->LengthUs();
      if (!length) return demux_.RemainingUs();
      streams = std::max(streams, *length);
    }
    const int64_t remaining = demux_.RemainingUs();
    return streams > 0 && remaining > 0 ? std::min(streams, remaining) : remaining;
  }

  // --- the loop ------------------------------------------------------------

  bool ReadAll() {
    av::PacketPtr pkt = av::MakePacket();
    for (;;) {
      if (!Hold()) return false;
      const int ret = demux_.Read(pkt.get());
      for (const std::string& note : demux_.TakeNotes()) Note(TLogLevel::llWarning, note);
      if (ret == AVERROR(EAGAIN)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      if (ret == AVERROR_EOF) {
        readToEnd_ = true;
        return true;
      }
      if (control_.Stopped()) return false;
      if (ret < 0) return FailAv("Error reading the input file", ret);
      const auto it = byStream_.find(pkt->stream_index);
      const bool ok = it == byStream_.end() || it->second->Packet(pkt.get());
      av_packet_unref(pkt.get());
      if (!ok) return false;
      if (AllReadDone()) return true;
      ReportIfDue();
    }
  }

  bool AllReadDone() const {
    for (const auto& p : pipes_)
      if (!p->Done()) return false;
    return !pipes_.empty();
  }

  void ReportIfDue() {
    const auto now = Clock::now();
    if (meter_->Due(now, host_.progressIntervalMs())) host_.progress(meter_->Report(now, muxer_.BytesWritten()));
  }

  // --- the end -------------------------------------------------------------

  bool Drain() {
    for (auto& p : pipes_)
      if (!p->EndDecoding()) return false;
    for (auto& p : pipes_)
      if (!p->EndFiltering()) return false;
    if (control_.Stopped()) return false;
    if (!muxer_.HeaderWritten()) {
      GiveUpWaitingStreams();
      if (!Settled()) return false;
    }
    for (auto& p : pipes_)
      if (!p->EndEncoding()) return false;
    return !control_.Stopped();
  }

  bool Finish() {
    int64_t encoded = 0, reached = demux_.ReachedUs();
    for (const auto& p : pipes_) {
      encoded += p->Encoded();
      reached = std::max(reached, p->ReachedUs());
    }
    if (encoded == 0) return Fail("Nothing was converted: no picture or sound could be decoded from the input");
    // A file whose data (of any stream) stops well before the length its
    // container announces is converted as far as it goes, as other players
    // and converters do; the log says so. A stream shorter than the others
    // is no such thing.
    if (readToEnd_ && plan_.length <= 0 && !demux_.DurationEstimated()) {
      const int64_t expected = demux_.RemainingUs();
      if (expected > 0 && expected - reached > std::max<int64_t>(500000, expected * 3 / 100))
        Note(TLogLevel::llWarning, "the input ended at " + TimeText(reached) + " of the " + TimeText(expected) +
                                       " its header announces: converted what it holds");
    }
    for (const auto& p : pipes_) p->NoteDamage();
    if (!Hold() || !muxer_.Finish(&error_)) return false;
    if (!Hold()) return false;
    if (!muxer_.Commit(&error_)) return false;
    Note(TLogLevel::llInfo, "finished");
    return true;
  }

  const TTask& task_;
  const TOutputPlan& plan_;
  const TConversionHost& host_;
  TRunControl& control_;
  TDemuxer demux_;
  TMuxer muxer_;
  std::vector<std::unique_ptr<TStreamPipe>> pipes_;  // in output order
  std::map<int, TStreamPipe*> byStream_;             // by input stream index
  std::unique_ptr<TProgressMeter> meter_;
  bool readToEnd_ = false;
  std::string error_;
};

}  // namespace

TConversionResult RunConversion(const TTask& task, const TConversionHost& host) {
  if (!task.hasOutput) return {TOutcome::Failed, msg::kNoOutputFile};
  Conversion conversion(task, task.plan, host);
  return conversion.Run();
}

TConversionResult RunConversion(const TTask& task, const std::string& outputPath, const TConversionHost& host) {
  if (!task.hasOutput) return {TOutcome::Failed, msg::kNoOutputFile};
  TOutputPlan plan = task.plan;
  plan.path = outputPath;
  Conversion conversion(task, plan, host);
  return conversion.Run();
}
