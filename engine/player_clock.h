// The playback clock: where in the file (microseconds from its start) the
// sound or picture on show is now. The sound output sets it while it plays
// (sound is the master); the presenter sets it from the first picture after
// an open or a seek. Between settings it runs on the system's monotonic
// clock, so it also carries playback without sound and past the sound's end.
//
// Before the first setting of a serial comes on show (the sound output sets
// the clock a device buffer ahead), the clock stands at that setting's
// position: a file never seems to play from before where it starts or lands.
//
// Thread-safe. Every setting names the seek serial it belongs to; settings
// of an older serial are ignored, so nothing from before a seek moves it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

class TPlayerClock {
 public:
  // Monotonic system time in microseconds.
  static int64_t Now();

  // A seek started serial: the clock is unset until the first setting.
  // landing: a seek to any frame lands there, so the clock never stands
  // before it, even when the sound that carries it starts a little earlier.
  void Reset(int serial, int64_t landing = INT64_MIN);
  // pts was on show at system time at (from Now()).
  void Set(int serial, int64_t pts, int64_t at);
  // Sets the clock only when it is unset for serial.
  void SetIfUnset(int serial, int64_t pts, int64_t at);
  // Now's position, or nothing while unset or when serial is not current.
  std::optional<int64_t> Get(int serial) const;

  // A paused clock stands still; Resume goes on from where it stood.
  void SetPaused(bool paused);

 private:
  std::optional<int64_t> GetLocked(int64_t now) const;

  mutable std::mutex mutex_;
  int serial_ = 0;
  bool set_ = false;
  bool paused_ = false;
  int64_t floor_ = 0;  // the first position set in this serial
  int64_t landing_ = INT64_MIN;
  int64_t pts_ = 0;
  int64_t at_ = 0;
};
