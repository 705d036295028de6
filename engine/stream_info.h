// What an input file holds, as the probe and a task's check found it: the
// container's facts and one record per stream. Plain values, copied freely.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TStreamInfo {
  int Index = -1;
  std::string Kind;       // "video", "audio", "subtitle", "data", "attachment"
  std::string CodecName;  // FFmpeg's decoder name, e.g. "h264"
  int Width = -1, Height = -1;
  double FrameRate = 0.0;
  int SampleRate = 0;
  int Channels = 0;
  int64_t BitRate = 0;
  int64_t Duration = -1;         // microseconds, -1 when unknown
  bool AttachedPicture = false;  // cover art, not a moving picture
  std::string Language;          // the stream's "language" tag, if any
};

struct TFileStreamInfo {
  std::string FormatName;  // container, e.g. "avi"
  int64_t Duration = 0;    // microseconds; <= 0 when it cannot be told
  int64_t StartTime = 0;   // microseconds
  int64_t BitRate = 0;
  std::vector<TStreamInfo> Streams;
  // The streams the conversion and the preview take (media::ChooseStreams:
  // cover art is never the video); -1 when the file has none.
  int BestVideoStream = -1;
  int BestAudioStream = -1;
  int VideoStreams() const;
  int AudioStreams() const;
};
