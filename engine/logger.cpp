/*
 * Routes FFmpeg's log callback into one OnLog call per line on the dispatcher's main thread.
 * Callback takes a shared reference to the live Impl and filters by level, then Add joins each
 * thread's pieces into whole lines under the mutex. Each finished line is sent to the main thread,
 * where owner is checked, so lines still in flight after the logger is gone are dropped. EngineLog
 * enters through av_log and takes the same path.
 */
#include "engine/logger.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <unordered_map>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// AV levels grow with verbosity, so each threshold takes everything up to it: a level between
// AV_LOG_ERROR and AV_LOG_WARNING gives llWarning, and anything past AV_LOG_VERBOSE gives llDebug.
TLogLevel FromAv(int level) {
  if (level <= AV_LOG_PANIC) return TLogLevel::llPanic;
  if (level <= AV_LOG_FATAL) return TLogLevel::llFatal;
  if (level <= AV_LOG_ERROR) return TLogLevel::llError;
  if (level <= AV_LOG_WARNING) return TLogLevel::llWarning;
  if (level <= AV_LOG_INFO) return TLogLevel::llInfo;
  if (level <= AV_LOG_VERBOSE) return TLogLevel::llVerbose;
  return TLogLevel::llDebug;
}

int ToAv(TLogLevel level) {
  switch (level) {
    case TLogLevel::llQuiet: return AV_LOG_QUIET;
    case TLogLevel::llPanic: return AV_LOG_PANIC;
    case TLogLevel::llFatal: return AV_LOG_FATAL;
    case TLogLevel::llError: return AV_LOG_ERROR;
    case TLogLevel::llWarning: return AV_LOG_WARNING;
    case TLogLevel::llInfo: return AV_LOG_INFO;
    case TLogLevel::llVerbose: return AV_LOG_VERBOSE;
    case TLogLevel::llDebug: return AV_LOG_DEBUG;
  }
  return AV_LOG_INFO;
}

// The kernel's thread id, both the key of a thread's unfinished line and the id given to OnLog.
uint32_t CurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

}  // namespace

struct TFFLogger::Impl {
  explicit Impl(TDispatcher& d) : dispatcher(d) {}

  struct Pending {
    std::string text;  // the unfinished line
    TLogLevel level = TLogLevel::llInfo;
    int printPrefix = 1;  // FFmpeg's "at the start of a line" state
  };
  struct Line {
    TLogLevel level;
    std::string text;
  };

  // Adds one piece of a message from this thread; returns the lines it ends.
  std::vector<Line> Add(void* avcl, int avLevel, const char* fmt, va_list vl) {
    const uint32_t tid = CurrentThreadId();
    std::lock_guard lock(mutex);
    Pending& p = pending[tid];
    // A line takes the level of its first piece; later pieces do not change it.
    if (p.text.empty()) p.level = FromAv(avLevel);

    char buf[1024];
    va_list copy;
    // The first format call consumes vl, so a copy is kept for a retry with a larger buffer.
    va_copy(copy, vl);
    int prefix = p.printPrefix;
    const int n = av_log_format_line2(avcl, avLevel, fmt, vl, buf, sizeof buf, &p.printPrefix);
    // n is the full length, so 1024 or more means buf was cut; the text is formatted again into
    // n+1 bytes and the terminator dropped.
    if (n >= static_cast<int>(sizeof buf)) {
      std::string big(static_cast<size_t>(n) + 1, '\0');
      av_log_format_line2(avcl, avLevel, fmt, copy, big.data(), static_cast<int>(big.size()), &prefix);
      big.resize(static_cast<size_t>(n));
      p.text += big;
    } else if (n > 0) {
      p.text += buf;
    }
    va_end(copy);

    std::vector<Line> lines;
    size_t start = 0, nl;
    while ((nl = p.text.find('\n', start)) != std::string::npos) {
      std::string line = p.text.substr(start, nl - start);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      // Trailing carriage returns and spaces are trimmed first; a line left empty is not
      // delivered.
      if (!line.empty()) lines.push_back({p.level, std::move(line)});
      start = nl + 1;
    }
    p.text.erase(0, start);
    if (p.text.empty()) pending.erase(tid);
    return lines;
  }

  // FFmpeg's log callback; runs on whatever thread FFmpeg (or EngineLog)
  // logs from.
  static void Callback(void* avcl, int avLevel, const char* fmt, va_list vl);

  TDispatcher& dispatcher;
  TFFLogger* owner = nullptr;  // main thread only; null once the logger is gone
  std::atomic<TLogLevel> level{TLogLevel::llInfo};
  std::mutex mutex;
  std::unordered_map<uint32_t, Pending> pending;

  static std::mutex liveMutex;
  static std::shared_ptr<Impl> live;  // the logger in charge, under liveMutex
};

std::mutex TFFLogger::Impl::liveMutex;
std::shared_ptr<TFFLogger::Impl> TFFLogger::Impl::live;

void TFFLogger::Impl::Callback(void* avcl, int avLevel, const char* fmt, va_list vl) {
  std::shared_ptr<Impl> impl;
  {
    std::lock_guard lock(liveMutex);
    // The shared copy keeps Impl alive through this call even if the logger is destroyed
    // meanwhile.
    impl = live;
  }
  if (!impl) {
    av_log_default_callback(avcl, avLevel, fmt, vl);
    return;
  }
  // AV_LOG_QUIET lies below AV_LOG_PANIC and is never delivered, nor is anything more verbose than
  // the set level.
  if (avLevel < AV_LOG_PANIC || FromAv(avLevel) > impl->level.load()) return;
  const uint32_t tid = CurrentThreadId();
  for (auto& line : impl->Add(avcl, avLevel, fmt, vl)) {
    impl->dispatcher.Send([impl, tid, level = line.level, text = std::move(line.text)] {
      if (impl->owner && impl->owner->OnLog) impl->owner->OnLog(tid, level, text);
    });
  }
}

TFFLogger::TFFLogger(TDispatcher& dispatcher) : d_(std::make_shared<Impl>(dispatcher)) {
  d_->owner = this;
  {
    std::lock_guard lock(Impl::liveMutex);
    Impl::live = d_;
  }
  av_log_set_callback(Impl::Callback);
}

TFFLogger::~TFFLogger() {
  av_log_set_callback(av_log_default_callback);
  d_->owner = nullptr;  // lines still on their way are dropped
  std::lock_guard lock(Impl::liveMutex);
  // Another logger may have taken over since; only this one's own registration is cleared.
  if (Impl::live == d_) Impl::live.reset();
}

TLogLevel TFFLogger::LogLevel() const { return d_->level.load(); }
void TFFLogger::SetLogLevel(TLogLevel level) { d_->level.store(level); }

std::string TFFLogger::FormatLine(uint32_t threadId, TLogLevel level, const std::string& msg) {
  return "#" + std::to_string(threadId) + "." + std::to_string(static_cast<int>(level)) + ": " + msg;
}

void EngineLog(TLogLevel level, const std::string& msg) {
  if (level == TLogLevel::llQuiet) return;
  // The newline completes the line so it is delivered at once; "%s" keeps percent signs in msg
  // from being read as formats.
  av_log(nullptr, ToAv(level), "%s\n", msg.c_str());
}
