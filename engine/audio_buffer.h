// Decoded sound waiting for the sound output: a fixed ring of bytes in the
// output's sample format. The audio decoder thread writes (and waits while
// the ring is full); the output reads from its callback and never waits
// beyond a short lock. The ring knows the file position of what it holds, so
// the reader learns which moment of the file it is about to play.
//
// Every write names the seek serial of the decoded sound; a seek resets the
// ring to a new serial and writes of an older one are dropped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class TAudioBuffer {
 public:
  // bytesPerSecond and frameBytes (one sample of every channel) of the
  // output format; capacity in bytes. Before any thread uses the buffer.
  void Configure(int bytesPerSecond, int frameBytes, size_t capacity);
  int BytesPerSecond() const { return bytesPerSecond_; }
  int FrameBytes() const { return frameBytes_; }

  // Decoder thread: appends n bytes whose first sample is at pts
  // (microseconds); pts counts only when the ring is empty, otherwise the
  // bytes continue what it holds. Waits while full. False once aborted; a write of an old
  // serial returns true and is dropped.
  bool Write(int serial, const uint8_t* data, size_t n, int64_t pts);
  // Decoder thread: nothing more comes for serial.
  void SetEof(int serial);

  // Output callback: copies up to n bytes (whole sample frames), returns how
  // many. pts receives the file position of the first byte copied, serial
  // the serial of the data.
  size_t Read(uint8_t* out, size_t n, int64_t& pts, int& serial);

  // Seek: drop everything, take the new serial.
  void Reset(int serial);
  // Every write of serial has been handed to the output (which still has
  // its own buffer to play).
  bool Drained(int serial) const;
  // The file position just after the last sound written for serial, which
  // the clock reaches when that sound has been heard; INT64_MIN when
  // nothing was written for it.
  int64_t SoundEnd(int serial) const;
  void Abort();

 private:
  int bytesPerSecond_ = 1;
  int frameBytes_ = 1;
  std::vector<uint8_t> ring_;
  mutable std::mutex mutex_;
  std::condition_variable space_;
  size_t head_ = 0;  // next byte to read
  size_t fill_ = 0;
  int64_t endPts_ = 0;  // file position just after the last byte written
  int serial_ = 0;
  bool wrote_ = false;  // something was written in serial_
  bool eof_ = false;
  bool aborted_ = false;
};
