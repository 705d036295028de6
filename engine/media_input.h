// Opening an input file with libavformat and choosing its streams: shared by
// the probe, a conversion's demuxer and the preview player, so that all of
// them accept and refuse the same files and take the same streams.
#pragma once

#include <string>

#include "engine/av_helpers.h"
#include "engine/stream_info.h"

namespace media {

class TAnalysedInput;

struct OpenRequest {
  std::string path;
  std::string formatName;            // forced input format; empty = detect
  const av::Dict* options = nullptr;  // demuxer options
  AVIOInterruptCB interrupt{nullptr, nullptr};
  // An input analysed earlier, taken instead of a fresh open when it is of
  // the same unchanged file and the request has no options of its own.
  TAnalysedInput* analysed = nullptr;
};

// False with *error set when path names a pipe, a socket or a character
// device: opening one waits for a writer and reading one may wait for ever,
// beyond the reach of any stop. A missing path passes (the open says so).
bool MayOpen(const std::string& path, std::string* error);

// Opens the file and reads its stream parameters. On failure returns null
// and sets *error to FFmpeg's text. A file without audio or video is refused.
av::InputFormatPtr OpenInput(const OpenRequest& request, std::string* error);

// The streams an input is converted and previewed from: one choice for
// both, so that the preview shows and plays what the conversion takes.
struct TStreamChoice {
  int video = -1;  // a moving picture, never cover art; -1 when none
  int audio = -1;
  bool None() const { return video < 0 && audio < 0; }
};
// With a program id >= 0 only that program's streams count.
TStreamChoice ChooseStreams(const AVFormatContext* ic, int programId = -1);

// The facts of an opened input (streams, duration, the chosen streams).
TFileStreamInfo DescribeStreams(const AVFormatContext* ic, int programId = -1);

// Several lines in the manner of the ffmpeg tool's input header.
std::string InfoText(const AVFormatContext* ic, const std::string& displayName);

}  // namespace media
