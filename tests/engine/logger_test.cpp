/*
 * Checks that TFFLogger takes over FFmpeg's av_log output and hands it to OnLog as whole lines on
 * the thread that serves the dispatcher. A worker thread's pieces are joined until a newline, and
 * each finished line reaches OnLog with the writer's kernel thread id and level while the worker
 * waits; EngineLog takes the same path. Messages more verbose than the logger's level are dropped,
 * those of a library object start with a bracketed component, and once the logger is destroyed
 * nothing more reaches its handler.
 */
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "engine/logger.h"

namespace {

struct Line {
  uint32_t tid;
  TLogLevel level;
  std::string text;
  std::thread::id deliveredOn;
};

// The kernel's id of the calling thread, the number the logger reports, not std::thread::id.
uint32_t Tid() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records the thread each delivery ran on, so tests can check it was the main thread.
    logger.OnLog = [this](uint32_t tid, TLogLevel level, const std::string& text) {
      lines.push_back({tid, level, text, std::this_thread::get_id()});
    };
  }

  // Runs fn on a new thread while this (the main) thread serves the dispatcher.
  template <typename Fn>
  void OnWorker(Fn fn) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      fn();
      done = true;
    });
    // The main thread serves queued deliveries while it waits; blocking on join alone would leave
    // a worker that waits for its handler stuck.
    EXPECT_TRUE(dispatcher.WaitFor([&] { return done.load(); }, 10000));
    t.join();
    // Runs whatever was still queued once the worker has finished.
    dispatcher.RunPending();
  }

  TQueueDispatcher dispatcher;
  TFFLogger logger{dispatcher};
  std::vector<Line> lines;
};

TEST(LoggerFormat, ThreadLevelNumberAndText) {
  // The line is #tid.level: text, with 3 for error, 4 for warning and 5 for info; the largest
  // 32-bit id prints unsigned.
  EXPECT_EQ(TFFLogger::FormatLine(2900, TLogLevel::llError, "x"), "#2900.3: x");
  EXPECT_EQ(TFFLogger::FormatLine(4120, TLogLevel::llWarning, "abc"), "#4120.4: abc");
  EXPECT_EQ(TFFLogger::FormatLine(4294967295u, TLogLevel::llInfo, ""), "#4294967295.5: ");
}

TEST_F(LoggerTest, PiecesOfALineAreJoinedAndDeliveredOnTheMainThread) {
  uint32_t workerTid = 0;
  bool handledBeforeReturn = false;
  OnWorker([&] {
    workerTid = Tid();
    av_log(nullptr, AV_LOG_WARNING, "frame %d ", 7);
    av_log(nullptr, AV_LOG_WARNING, "is late\n");
    handledBeforeReturn = lines.size() == 1;  // the worker waited for the handler
  });
  ASSERT_EQ(lines.size(), 1u);
  // The line was already recorded inside the worker, so av_log returned only after the main thread
  // ran the handler.
  EXPECT_TRUE(handledBeforeReturn);
  EXPECT_EQ(lines[0].text, "frame 7 is late");
  EXPECT_EQ(lines[0].level, TLogLevel::llWarning);
  EXPECT_EQ(lines[0].tid, workerTid);
  EXPECT_NE(lines[0].tid, Tid());
  EXPECT_EQ(lines[0].deliveredOn, std::this_thread::get_id());
}

TEST_F(LoggerTest, PartialLinesOfTwoThreadsDoNotMix) {
  // The shared step counter forces the order A1, then B1 B2, then A2.
  std::atomic<int> step{0};
  auto waitFor = [&](int s) {
    while (step.load() < s) std::this_thread::yield();
  };
  std::atomic<int> done{0};
  std::thread a([&] {
    av_log(nullptr, AV_LOG_ERROR, "A1 ");
    step = 1;
    waitFor(2);
    av_log(nullptr, AV_LOG_ERROR, "A2\n");
    ++done;
  });
  std::thread b([&] {
    waitFor(1);
    av_log(nullptr, AV_LOG_INFO, "B1 ");
    av_log(nullptr, AV_LOG_INFO, "B2\n");
    step = 2;
    ++done;
  });
  EXPECT_TRUE(dispatcher.WaitFor([&] { return done.load() == 2; }, 10000));
  a.join();
  b.join();
  ASSERT_EQ(lines.size(), 2u);
  // B's line comes first because it was finished first, though A's piece was written earlier.
  EXPECT_EQ(lines[0].text, "B1 B2");
  EXPECT_EQ(lines[0].level, TLogLevel::llInfo);
  EXPECT_EQ(lines[1].text, "A1 A2");
  EXPECT_EQ(lines[1].level, TLogLevel::llError);
  EXPECT_NE(lines[0].tid, lines[1].tid);
}

TEST_F(LoggerTest, AMessageOfSeveralLinesGivesOneCallPerLine) {
  OnWorker([] { av_log(nullptr, AV_LOG_INFO, "first\nsecond\n\nthird\n"); });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "first");
  EXPECT_EQ(lines[1].text, "second");
  EXPECT_EQ(lines[2].text, "third");
}

TEST_F(LoggerTest, MessagesAboveTheLevelAreNotDelivered) {
  // The default level is info, so debug and verbose are dropped.
  EXPECT_EQ(logger.LogLevel(), TLogLevel::llInfo);
  av_log(nullptr, AV_LOG_DEBUG, "debug\n");
  av_log(nullptr, AV_LOG_VERBOSE, "verbose\n");
  av_log(nullptr, AV_LOG_INFO, "info\n");
  // Lines logged from the main thread arrive without RunPending.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "info");

  logger.SetLogLevel(TLogLevel::llDebug);
  av_log(nullptr, AV_LOG_DEBUG, "debug\n");
  logger.SetLogLevel(TLogLevel::llError);
  av_log(nullptr, AV_LOG_WARNING, "warning\n");
  av_log(nullptr, AV_LOG_FATAL, "fatal\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].text, "debug");
  EXPECT_EQ(lines[1].level, TLogLevel::llDebug);
  EXPECT_EQ(lines[2].text, "fatal");
  EXPECT_EQ(lines[2].level, TLogLevel::llFatal);
}

TEST_F(LoggerTest, MessagesOfALibraryObjectNameTheirComponent) {
  AVFormatContext* ctx = avformat_alloc_context();
  av_log(ctx, AV_LOG_ERROR, "cannot open\n");
  avformat_free_context(ctx);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("cannot open"), std::string::npos);
  // The text starts with "[", the component's name in brackets.
  EXPECT_EQ(lines[0].text.rfind("[", 0), 0u) << lines[0].text;
}

TEST_F(LoggerTest, EngineMessagesTakeTheSamePath) {
  OnWorker([] { EngineLog(TLogLevel::llWarning, "Task 2: frame rate 10 replaced by 24000/1001"); });
  // Debug is below the default info level, so only the worker's warning is delivered.
  EngineLog(TLogLevel::llDebug, "not shown");
  ASSERT_EQ(lines.size(), 1u);
  // Level 4 is warning, as in FormatLine's own test.
  EXPECT_EQ(TFFLogger::FormatLine(lines[0].tid, lines[0].level, lines[0].text),
            "#" + std::to_string(lines[0].tid) + ".4: Task 2: frame rate 10 replaced by 24000/1001");
}

TEST(LoggerLifetime, NothingIsDeliveredOnceTheLoggerIsGone) {
  TQueueDispatcher dispatcher;
  int calls = 0;
  {
    TFFLogger logger(dispatcher);
    logger.OnLog = [&](uint32_t, TLogLevel, const std::string&) { ++calls; };
    av_log(nullptr, AV_LOG_ERROR, "while alive\n");
    av_log(nullptr, AV_LOG_ERROR, "half a line ");  // left unfinished
  }
  av_log_set_level(AV_LOG_QUIET);  // the default callback would print these
  av_log(nullptr, AV_LOG_ERROR, "after\n");
  av_log_set_level(AV_LOG_INFO);
  // Anything still queued for the destroyed logger runs here and must not reach its handler.
  dispatcher.RunPending();
  // Only the first line reached the handler: neither the unfinished piece nor the later message
  // did.
  EXPECT_EQ(calls, 1);
}

}  // namespace
