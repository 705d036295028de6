/*
 * Counts streams by kind. Cover art has the video kind but is not counted as video.
 */
#include "engine/stream_info.h"

int TFileStreamInfo::VideoStreams() const {
  int n = 0;
  for (const TStreamInfo& s : Streams) n += s.Kind == "video" && !s.AttachedPicture;
  return n;
}

int TFileStreamInfo::AudioStreams() const {
  int n = 0;
  for (const TStreamInfo& s : Streams) n += s.Kind == "audio";
  return n;
}
