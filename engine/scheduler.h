// A batch of tasks on worker threads: index order, at most `count` at once,
// one new worker thread per task, the next waiting task starting as soon as a
// running one ends. A coordinator thread of its own starts the workers, so
// that each worker starts at normal priority and can lower itself to the
// priority asked for (a thread that lowered itself could not raise a child).
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/cancel.h"
#include "engine/conversion.h"
#include "engine/thread_priority.h"

class TBatch {
 public:
  struct Hooks {
    std::function<TThreadPriority()> priority;  // read as each worker starts
    // Worker thread: runs task i to its end under the batch's control.
    std::function<TConversionResult(int index, TRunControl& control)> run;
    // Worker thread (or the coordinator for a task a stop kept from
    // starting): task i has ended.
    std::function<void(int index, const TConversionResult& result)> ended;
    // Coordinator thread, once, after every task's `ended`.
    std::function<void()> finished;
  };

  TBatch(int taskCount, int count, Hooks hooks);
  ~TBatch();  // stops and joins
  TBatch(const TBatch&) = delete;
  TBatch& operator=(const TBatch&) = delete;

  void Start();
  // Any thread: breaks the running tasks off; waiting ones do not start.
  void Stop();
  TRunControl& Control() { return control_; }
  // Waits for the coordinator (it has called `finished` or is about to).
  void Join();

 private:
  void Coordinate();
  void JoinEnded(std::unique_lock<std::mutex>& lock);

  const int taskCount_;
  const int count_;
  Hooks hooks_;
  TRunControl control_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0;
  std::map<int, std::thread> workers_;  // by task index
  std::vector<int> ended_;              // workers to join
  std::thread coordinator_;
};
