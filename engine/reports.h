// What the conversion engine reports to its host: a running task's progress,
// a task's end (and the batch's), and the real-time preview's pictures. Plain
// values, copied freely. The parts that make the reports include this header;
// the engine's façade (ffmpeg_vcl.h) includes it too, so hosts need only the
// façade.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TProgressInfo {
  int32_t TaskIndex = -1;
  int32_t FileIndex = 0;
  int32_t FrameNumber = 0;
  int32_t FPS = 0;
  float Quality = 0;
  float BitRate = 0;
  int64_t CurrentSize = 0;      // bytes written so far
  int64_t CurrentDuration = 0;  // output media time converted, microseconds
  int64_t TotalDuration = 0;    // length to convert, microseconds; <= 0 unknown
};

// TaskIndex -1: the whole batch has ended (Finished true, no exception).
// A stopped task, or one a stop kept from starting: Finished and Exception
// both false. A failed one: Exception true with FFmpeg's or the engine's text.
struct TTerminateInfo {
  int32_t TaskIndex = -1;
  bool Finished = false;
  bool Exception = false;
  std::string ExceptionMsg;
};

// The latest converted picture of a running task, 24-bit RGB, rows packed.
struct TPreviewFrame {
  int32_t TaskIndex = -1;
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;  // Width * Height * 3 bytes
};
