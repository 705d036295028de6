#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "engine/dispatcher.h"

TEST(QueueDispatcher, SendFromAWorkerRunsOnTheMainThreadAndWaits) {
  TQueueDispatcher d;
  const auto main = std::this_thread::get_id();
  std::thread::id ranOn;
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    d.Send([&] { ranOn = std::this_thread::get_id(); });
    returned = true;
  });
  EXPECT_TRUE(d.WaitFor([&] { return returned.load(); }, 5000));
  worker.join();
  EXPECT_EQ(ranOn, main);
}

TEST(QueueDispatcher, PostedCallsRunInOrderAndServeRunsOnlySentOnes) {
  TQueueDispatcher d;
  std::vector<int> order;
  d.Post([&] { order.push_back(1); });
  d.Post([&] { order.push_back(2); });
  std::atomic<bool> sent{false};
  std::thread worker([&] {
    d.Send([&] { order.push_back(3); });
    sent = true;
  });
  while (!sent) d.Serve();
  worker.join();
  EXPECT_EQ(order, (std::vector<int>{3}));
  d.RunPending();
  EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

TEST(QueueDispatcher, SendOnTheMainThreadRunsAtOnce) {
  TQueueDispatcher d;
  int n = 0;
  d.Send([&] { ++n; });
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(d.WaitFor([] { return false; }, 10));
}

TEST(QueueDispatcher, WakeupRunsOnceForEveryQueuedCall) {
  TQueueDispatcher d;
  std::atomic<int> wakes{0};
  d.SetWakeup([&] { ++wakes; });
  d.Post([] {});
  std::atomic<bool> sent{false};
  std::thread worker([&] {
    d.Send([] {});
    sent = true;
  });
  EXPECT_TRUE(d.WaitFor([&] { return sent.load(); }, 5000));
  worker.join();
  EXPECT_EQ(wakes.load(), 2);
  d.Send([] {});  // on the main thread: runs at once, nothing queued
  EXPECT_EQ(wakes.load(), 2);
}

// The wait of a stop: sent calls run while it waits, posted ones stay for the
// host's loop, and it ends at the Wake that follows the awaited change.
TEST(QueueDispatcher, ServeUntilRunsSentCallsAndEndsAtTheWakeAfterTheChange) {
  TQueueDispatcher d;
  std::atomic<bool> finished{false};
  std::vector<int> order;
  std::thread worker([&] {
    d.Post([&] { order.push_back(1); });
    d.Send([&] { order.push_back(2); });
    finished = true;
    d.Wake();
  });
  EXPECT_TRUE(d.ServeUntil([&] { return finished.load(); }));
  worker.join();
  EXPECT_EQ(order, std::vector<int>{2});
  d.RunPending();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

// A worker waiting in Send waits for the call to return: a wait inside that
// call for the worker to go on would never end, so it does not wait.
TEST(QueueDispatcher, ServeUntilInsideASentCallDoesNotWait) {
  TQueueDispatcher d;
  std::atomic<bool> sent{false}, after{false};
  std::optional<bool> waited;
  std::thread worker([&] {
    d.Send([&] { waited = d.ServeUntil([&] { return after.load(); }); });
    after = true;
    sent = true;
    d.Wake();
  });
  EXPECT_TRUE(d.ServeUntil([&] { return sent.load(); }));
  worker.join();
  EXPECT_EQ(waited, std::optional<bool>(false));
}
