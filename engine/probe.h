// Opening a media file to learn what it holds, without converting it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/stream_info.h"

struct AVFormatContext;
namespace media {
class TAnalysedInput;
}

// Not thread-safe; one probe per thread.
class TFFProbe {
 public:
  TFFProbe();
  ~TFFProbe();
  TFFProbe(const TFFProbe&) = delete;
  TFFProbe& operator=(const TFFProbe&) = delete;

  // Opens the file and reads its stream parameters. formatName forces the
  // input format (empty = detect). False with LastErrMsg set on failure:
  // FFmpeg's text ("No such file or directory", "Invalid data found when
  // processing input"). A file without any audio or video stream is refused.
  bool LoadFile(const std::string& fileName, const std::string& formatName = {});
  // Describes an input its caller has opened (the player's) instead of
  // opening the file a second time.
  void Describe(const AVFormatContext* ic, const std::string& fileName);
  // Hands the input the last LoadFile analysed to the next opener of the
  // same file (the engine's check of a task); the facts stay.
  void HandOverAnalysed(media::TAnalysedInput* to);
  void Close();
  bool Loaded() const;

  const TFileStreamInfo& FileStreamInfo() const;
  int64_t FileSize() const;  // bytes
  // A readable description of the container and its streams, several lines,
  // like the header the ffmpeg tool prints.
  std::string FileInfoText() const;
  const std::string& LastErrMsg() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};
