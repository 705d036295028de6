// How the engine's reports reach its host. The engine's workers never call a
// host handler directly: they hand the call to the dispatcher that the host
// supplied, which runs it on the host's main thread.
//
// A main thread that must wait for engine threads (a stop with waiting) waits
// in ServeUntil, the one place where such a wait is written: a worker may be
// waiting in Send for the main thread meanwhile, and the wait serves it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class TDispatcher {
 public:
  virtual ~TDispatcher() = default;

  // Runs fn on the main thread and returns once it has run. Called on the
  // main thread itself, runs fn at once.
  virtual void Send(std::function<void()> fn) = 0;

  // Queues fn for the main thread and returns at once. Calls posted from any
  // threads run one at a time, in the order they were posted.
  virtual void Post(std::function<void()> fn) = 0;

  // Main thread only: runs the Send calls that are waiting now.
  virtual void Serve() = 0;

  // Main thread only: blocks until done() holds, running the Send calls that
  // arrive meanwhile (posted calls wait for the host's loop). done is looked
  // at first, after every call queued (sent or posted) and after every Wake;
  // whoever makes it true without queuing a call calls Wake afterwards.
  // Inside a sent call it does not wait and returns done(): the thread that
  // sent the call waits for it to return, and what done waits for may need
  // that thread. True once done() held.
  virtual bool ServeUntil(const std::function<bool()>& done) = 0;

  // Any thread: something a ServeUntil may be waiting for has changed.
  virtual void Wake() = 0;

  virtual bool IsMainThread() const = 0;
};

// A dispatcher with its own queue, for hosts without an event loop of their
// own (the command-line front-end, tests) and for the window, which runs the
// queue from its event loop: the thread that constructs it is the main
// thread, and it runs the queued calls in RunPending or WaitFor.
class TQueueDispatcher final : public TDispatcher {
 public:
  TQueueDispatcher();

  void Send(std::function<void()> fn) override;
  void Post(std::function<void()> fn) override;
  void Serve() override;
  bool ServeUntil(const std::function<bool()>& done) override;
  void Wake() override;
  bool IsMainThread() const override;

  // Main thread: runs every queued call (sent and posted); returns how many ran.
  int RunPending();

  // Main thread: the host's own loop. Runs every queued call (sent and
  // posted) until done() is true or the timeout passes; returns done(). done
  // is evaluated on the main thread, between calls; as it may look at state
  // that nothing announces (a signal's flag, a test's counter), it is also
  // looked at again every few milliseconds.
  bool WaitFor(const std::function<bool()>& done, int timeoutMs);

  // Called, on the queuing thread and outside the lock, each time a call is
  // queued: a host with an event loop of its own uses it to schedule a
  // RunPending on its main thread. Set it before any worker starts.
  void SetWakeup(std::function<void()> wake);

 private:
  using Clock = std::chrono::steady_clock;
  struct Item {
    std::function<void()> fn;
    bool sent = false;
    bool* ran = nullptr;  // set under the lock once a sent call has run
  };
  bool RunOne(bool sentOnly);
  // The one wait: runs the queued calls (all, or the sent ones) until done()
  // holds, waking for every call queued and every Wake, and also every
  // relook when one is given; gives up at the deadline, when one is given.
  bool Wait(const std::function<bool()>& done, bool sentOnly, std::optional<Clock::time_point> deadline,
            std::optional<Clock::duration> relook);

  std::thread::id main_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> items_;
  uint64_t events_ = 0;  // calls queued and Wakes so far, under the lock
  int sentDepth_ = 0;    // main thread: sent calls running now
  std::function<void()> wake_;
};
