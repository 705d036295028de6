// Opening an input file with libavformat: shared by the probe and by a
// conversion's demuxer, so that both accept and refuse the same files.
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

// The facts of an opened input (streams, duration, best streams).
TFileStreamInfo DescribeStreams(const AVFormatContext* ic);

// The best video (never cover art) and audio streams, -1 when none; with a
// program id >= 0 only that program's streams count.
int BestStream(AVFormatContext* ic, AVMediaType type, int programId = -1);

// Several lines in the manner of the ffmpeg tool's input header.
std::string InfoText(const AVFormatContext* ic, const std::string& displayName);

}  // namespace media
