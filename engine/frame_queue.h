// A bounded first-in first-out queue between two of the player's threads,
// used for packets (demuxer to decoder) and decoded pictures (decoder to
// presenter). One thread pushes, one pops; Abort ends every wait for good.
// Items tell their weight in bytes with a member Bytes(), summed in Bytes().
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

template <class T>
class TFrameQueue {
 public:
  explicit TFrameQueue(size_t capacity) : capacity_(capacity) {}

  // Called after every push and pop, outside the queue's lock, so that a
  // thread waiting elsewhere for the queue to change looks again. Set before
  // the threads start.
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // Waits while the queue is full. False (item dropped) once aborted.
  bool Push(T item) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return aborted_ || items_.size() < capacity_; });
      if (aborted_) return false;
      Put(std::move(item));
    }
    Changed();
    return true;
  }

  // Never waits; false when full or aborted.
  bool TryPush(T item) {
    {
      std::lock_guard lock(mutex_);
      if (aborted_ || items_.size() >= capacity_) return false;
      Put(std::move(item));
    }
    Changed();
    return true;
  }

  // Waits for an item; nothing once aborted.
  std::optional<T> Pop() {
    std::optional<T> item;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return aborted_ || !items_.empty(); });
      if (aborted_) return std::nullopt;
      item = Take();
    }
    Changed();
    return item;
  }

  // Never waits; nothing when empty or aborted.
  std::optional<T> TryPop() {
    std::optional<T> item;
    {
      std::lock_guard lock(mutex_);
      if (aborted_ || items_.empty()) return std::nullopt;
      item = Take();
    }
    Changed();
    return item;
  }

  // Calls look(item) on the item at position i (0 = next to pop), under the
  // lock, and returns true; false when there is no such item. Only the
  // popping thread may rely on the item staying there after the call.
  template <class F>
  bool Look(size_t i, F&& look) const {
    std::lock_guard lock(mutex_);
    if (i >= items_.size()) return false;
    look(items_[i]);
    return true;
  }

  // Removes every item; a waiting Push goes on.
  void Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
    bytes_ = 0;
    changed_.notify_all();
  }

  size_t Size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
  }

  size_t Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }

  bool Full() const {
    std::lock_guard lock(mutex_);
    return items_.size() >= capacity_;
  }

  bool Empty() const {
    std::lock_guard lock(mutex_);
    return items_.empty();
  }

  void Abort() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    items_.clear();
    bytes_ = 0;
    changed_.notify_all();
  }

 private:
  void Put(T item) {
    bytes_ += item.Bytes();
    items_.push_back(std::move(item));
    changed_.notify_all();
  }
  void Changed() {
    if (onChange_) onChange_();
  }
  T Take() {
    T item = std::move(items_.front());
    items_.pop_front();
    bytes_ -= item.Bytes();
    changed_.notify_all();
    return item;
  }

  const size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<T> items_;
  size_t bytes_ = 0;
  bool aborted_ = false;
  std::function<void()> onChange_;
};
