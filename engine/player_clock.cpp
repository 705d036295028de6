/*
 * Keeps the playback position under a mutex. Reset opens a serial, and Set and SetIfUnset tie a
 * position to a system time. Get then runs that position on by the steady time elapsed since,
 * never below the serial's floor.
 */
#include "engine/player_clock.h"

#include <algorithm>
#include <chrono>

int64_t TPlayerClock::Now() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void TPlayerClock::Reset(int serial, int64_t landing) {
  std::lock_guard lock(mutex_);
  serial_ = serial;
  set_ = false;
  landing_ = landing;
}

void TPlayerClock::Set(int serial, int64_t pts, int64_t at) {
  std::lock_guard lock(mutex_);
  if (serial != serial_) return;
  // Only the first setting of a serial fixes the floor, raised to the landing. For example, a
  // landing of 5000000 and a first pts of 4990000 give a floor of 5000000.
  if (!set_) floor_ = std::max(pts, landing_);
  set_ = true;
  pts_ = pts;
  // A paused clock holds the position itself; at only matters when running.
  at_ = at;
}

void TPlayerClock::SetIfUnset(int serial, int64_t pts, int64_t at) {
  std::lock_guard lock(mutex_);
  if (serial != serial_ || set_) return;
  floor_ = std::max(pts, landing_);
  set_ = true;
  pts_ = pts;
  at_ = at;
}

std::optional<int64_t> TPlayerClock::GetLocked(int64_t now) const {
  if (!set_) return std::nullopt;
  if (paused_) return std::max(pts_, floor_);
  // While running, pts 1000000 set at 200 and read at 50200 gives 1050000, unless the floor is
  // higher.
  return std::max(pts_ + (now - at_), floor_);
}

std::optional<int64_t> TPlayerClock::Get(int serial) const {
  std::lock_guard lock(mutex_);
  if (serial != serial_) return std::nullopt;
  return GetLocked(Now());
}

void TPlayerClock::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  if (paused == paused_) return;
  const int64_t now = Now();
  if (paused) {
    if (auto pos = GetLocked(now)) pts_ = *pos;
  } else {
    at_ = now;
  }
  paused_ = paused;
}
