// Media for the engine tests, made on first use with the ffmpeg tool from
// FFmpeg's own test sources, in a scratch folder removed when the tests end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testmedia {

// The scratch folder of this test process.
const std::string& Dir();
// A fresh empty folder below Dir().
std::string FreshDir(const std::string& name);

std::string Clip();          // 2 s, 320x240 25 fps MPEG-4 + stereo 44.1 kHz PCM, .mkv
std::string Tone();          // 2 s stereo 44.1 kHz tone, .wav
std::string Surround();      // 2 s 5.1 48 kHz tone, .wav
std::string OddSize();       // 1 s, 161x121 picture with a mono tone, .mkv
std::string RawStream();     // raw H.264 elementary stream: no duration, .h264
std::string Truncated();     // an MP4 (index first) cut off in the middle
std::string TruncatedWav();  // a WAV whose header promises twice its data
std::string FragmentedCut(); // a fragmented MP4 whose index announces 4 s and whose data holds 2 s
std::string TruncatedMp3();  // an MP3 of 4 s cut in half (its header tells 4 s)
std::string Undecodable();
// 2 s of stereo sound with a cover picture (PNG in the MP3, JPEG in the M4A),
// tags (title "标题 Title", artist "艺术家", album "Album", date "2020",
// track "3/12", genre "Rock", comment "注释") and chapters "第一章" and "Two".
std::string TaggedMp3();
std::string TaggedM4a();   // an MP4 whose index is whole and whose media data is zeroed
std::string Empty();         // zero bytes, .mp4
std::string Text();          // a text file, .txt
// A named pipe, .mp4. Opening one for reading waits for a writer; so that
// code under test that wrongly opens it fails instead of hanging, a helper
// thread keeps opening and closing its writing end while the pipe exists,
// which lets such an open go on (and find no data).
std::string Pipe();
// Makes such a pipe at path (which must not exist); false on failure.
bool MakePipe(const std::string& path);
std::string ShortClip();     // 0.4 s, 160x120 25 fps with a stereo tone, .mkv
std::string ShortTone();     // 0.4 s stereo 44.1 kHz tone, .wav
// A longer clip (seconds), 160x120 with sound, for runs that must last.
std::string Long(int seconds);
// 1 s, 320x240 25 fps pictures of 10 bits a sample (yuv420p10le) with a stereo tone, .mkv
std::string TenBit();
// 3 s, 320x240 25 fps of moving pictures under light grain, with a stereo
// tone, .mkv: a picture that takes about 1000 kbps, for rate control.
std::string Busy();

// Runs the ffmpeg tool with these arguments (quiet); true on success.
bool Ffmpeg(const std::string& args);
// A file of Dir() made once per process by the ffmpeg tool: args followed by
// the file's path. Fails the test when the tool does.
std::string MadeOnce(const std::string& name, const std::string& args);

// What decoding a file from end to end found.
struct Decoded {
  bool opened = false;
  std::string error;
  std::string format;  // container name as libavformat reports it
  int64_t duration = 0;  // microseconds, from the container
  int64_t start = 0;     // microseconds, the container's start time
  struct Stream {
    std::string kind;   // "video", "audio", or "picture" for a cover (attached picture)
    std::string codec;  // codec name
    int width = 0, height = 0;
    double frameRate = 0;  // average
    int sarNum = 0, sarDen = 1;  // sample aspect ratio
    int sampleRate = 0, channels = 0;
    int frames = 0;          // decoded frames
    int errors = 0;          // packets the decoder refused
    int nonMonotonic = 0;    // frames whose time is not after the one before
    int64_t lastEnd = 0;     // end of the last decoded frame, microseconds from the first
    int64_t bitRate = 0;
    double peak = 0;         // audio: the loudest sample, 1.0 = full scale
    uint32_t tag = 0;        // the stream's codec tag
    std::string pixelFormat; // video: the stream's pixel format ("yuv420p")
    std::string profile;     // the codec profile's name ("High"), empty when none
    int64_t bytes = 0;       // the stream's packets together
    std::string language;    // the stream's "language" tag
    std::string title;       // the stream's "title" tag
    int pictureBytes = 0;    // picture: the size of the picture
    std::map<std::string, std::string> tags;
    int brightQuarter = -1;  // video: the brightest quarter of the first picture,
                             // 0 top left, 1 top right, 2 bottom left, 3 bottom right
  };
  std::map<std::string, std::string> metadata;  // the container's tags
  std::vector<std::string> chapters;            // their titles
  std::vector<Stream> streams;
  const Stream* Find(const std::string& kind) const;
};
Decoded DecodeAll(const std::string& path);

}  // namespace testmedia
