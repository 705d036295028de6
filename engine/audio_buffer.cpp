/*
 * Implements the ring with one mutex over the position, fill, serial and flags. Write blocks on
 * space_ until there is room, the serial changes or Abort is called. Read never waits, and it
 * wakes the writer after taking bytes; Reset and Abort wake it too. Only the end position is
 * stored; a read's position is derived backwards from it.
 */
#include "engine/audio_buffer.h"

#include <algorithm>
#include <cstring>

void TAudioBuffer::Configure(int bytesPerSecond, int frameBytes, size_t capacity) {
  bytesPerSecond_ = std::max(1, bytesPerSecond);
  frameBytes_ = std::max(1, frameBytes);
  // Rounded down to whole frames, and never below one frame: a capacity of 10 with 4-byte frames
  // gives 8.
  capacity -= capacity % frameBytes_;
  ring_.assign(std::max<size_t>(capacity, frameBytes_), 0);
}

bool TAudioBuffer::Write(int serial, const uint8_t* data, size_t n, int64_t pts) {
  std::unique_lock lock(mutex_);
  // A new position is taken only when the ring is empty for the current serial; otherwise the
  // bytes continue what it holds.
  if (serial == serial_ && fill_ == 0) endPts_ = pts;
  while (n > 0) {
    space_.wait(lock, [&] { return aborted_ || serial != serial_ || fill_ < ring_.size(); });
    if (aborted_) return false;
    if (serial != serial_) return true;
    const size_t tail = (head_ + fill_) % ring_.size();
    // The copy stops at the free space and at the ring's end, so data that wraps around takes two
    // passes.
    const size_t chunk = std::min({n, ring_.size() - fill_, ring_.size() - tail});
    std::memcpy(ring_.data() + tail, data, chunk);
    fill_ += chunk;
    wrote_ = true;
    data += chunk;
    n -= chunk;
    // At 176400 bytes per second, a chunk of 17640 bytes moves the end by 100000 µs.
    endPts_ += static_cast<int64_t>(chunk) * 1000000 / bytesPerSecond_;
  }
  return true;
}

void TAudioBuffer::SetEof(int serial) {
  std::lock_guard lock(mutex_);
  if (serial == serial_) eof_ = true;
}

size_t TAudioBuffer::Read(uint8_t* out, size_t n, int64_t& pts, int& serial) {
  std::lock_guard lock(mutex_);
  n = std::min(n, fill_);
  n -= n % frameBytes_;
  // Holding 17640 bytes at 176400 bytes per second puts the first byte at endPts_ minus 100000.
  pts = endPts_ - static_cast<int64_t>(fill_) * 1000000 / bytesPerSecond_;
  serial = serial_;
  size_t done = 0;
  while (done < n) {
    const size_t chunk = std::min(n - done, ring_.size() - head_);
    std::memcpy(out + done, ring_.data() + head_, chunk);
    head_ = (head_ + chunk) % ring_.size();
    done += chunk;
  }
  fill_ -= n;
  if (n > 0) space_.notify_all();
  return n;
}

void TAudioBuffer::Reset(int serial) {
  std::lock_guard lock(mutex_);
  serial_ = serial;
  head_ = fill_ = 0;
  wrote_ = false;
  eof_ = false;
  space_.notify_all();
}

bool TAudioBuffer::Drained(int serial) const {
  std::lock_guard lock(mutex_);
  return serial == serial_ && eof_ && fill_ == 0;
}

int64_t TAudioBuffer::SoundEnd(int serial) const {
  std::lock_guard lock(mutex_);
  return serial == serial_ && wrote_ ? endPts_ : INT64_MIN;
}

void TAudioBuffer::Abort() {
  std::lock_guard lock(mutex_);
  aborted_ = true;
  space_.notify_all();
}
