/*
 * Maps each catalogue format code to one row of conversion settings, in the column order given
 * above the table, and lets ProfileFor pick a row by code. There is a row for every code the
 * catalogue lists: 0-14, 100-112, 300-313, 600-607, 1000-1004 and 2900-2903, 59 in all. Most
 * settings are text, while bit rates are integers. Audio-only rows set the no-video flag, leave
 * every video text empty and give a video bit rate of -1. Only row 605 gives a value past the norm
 * column: a semicolon-separated string of extra options.
 */
#include "catalogue/profiles.h"

#include <algorithm>

namespace catalogue {
namespace {

// code, output ext, file ext, video codec, video tag, frame size, frame rate,
// aspect, video bit rate, audio codec, channels, sample rate, audio bit rate,
// no video, target, norm
constexpr Profile kProfiles[] = {
    {0, ".avi", ".avi", "mpeg4", "XVID", "", "25", "", 816000, "libmp3lame", "2", "44100", 128000, false, "", ""},
    {1, ".mp4", ".mp4", "mpeg4", "", "", "25", "", 816000, "libmp3lame", "2", "44100", 128000, false, "", ""},
    {2, ".avi", ".avi", "mpeg4", "DX50", "", "25", "", 816000, "libmp3lame", "2", "44100", 128000, false, "", ""},
    {3, ".mov", ".mov", "", "", "", "25", "", 816000, "libfaac", "2", "44100", 128000, false, "", ""},
    {4, ".avi", ".avi", "libxvid", "", "", "25", "", 816000, "libmp3lame", "2", "44100", 128000, false, "", ""},
    {5, ".mkv", ".mkv", "mpeg4", "", "", "25", "", 1200000, "libmp3lame", "2", "44100", 128000, false, "", ""},
    {6, ".mpg", ".mpg", "mpeg1video", "", "", "25", "", 528000, "", "2", "44100", 128000, false, "", ""},
    {7, ".mpg", ".mpg", "mpeg2video", "", "", "25", "", 816000, "", "2", "44100", 128000, false, "", ""},
    {8, ".asf", ".asf", "msmpeg4", "", "", "25", "", 816000, "wmav2", "2", "44100", 128000, false, "", ""},
    {9, ".3gp", ".3gp", "mpeg4", "", "176*144", "12", "4:3", 128000, "libfaac", "1", "8000", 12000, false, "", ""},
    {10, ".wmv", ".wmv", "wmv2", "", "", "25", "", 816000, "wmav2", "2", "44100", 128000, false, "", ""},
    {11, ".mpg", "", "", "", "", "", "", -1000, "", "", "", -1000, false, "dvd", "PAL"},
    {12, ".mpg", "", "", "", "", "", "", -1000, "", "", "", -1000, false, "svcd", "PAL"},
    {13, ".mpg", "", "", "", "", "", "", -1000, "", "", "", -1000, false, "vcd", "PAL"},
    {14, ".rm", "", "rv20", "", "320*240", "", "", -1, "", "", "", -1, false, "", ""},
    {100, ".mp3", ".mp3", "", "", "", "", "", -1, "libmp3lame", "2", "48000", 128000, true, "", ""},
    {101, ".wma", ".wma", "", "", "", "", "", -1, "wmav2", "2", "48000", 128000, true, "", ""},
    {102, ".wav", ".wav", "", "", "", "", "", -1, "", "2", "48000", 128000, true, "", ""},
    {103, ".aac", ".aac", "", "", "", "", "", -1, "libfaac", "2", "48000", 128000, true, "", ""},
    {104, ".m4a", ".m4a", "", "", "", "", "", -1, "", "2", "48000", 128000, true, "", ""},
    {105, ".ogg", ".ogg", "", "", "", "", "", -1, "libvorbis", "2", "48000", 128000, true, "", ""},
    {106, ".ra", ".rm", "", "", "", "", "", -1, "", "2", "48000", 128000, true, "", ""},
    {107, ".ac3", ".ac3", "", "", "", "", "", -1, "ac3", "2", "48000", 128000, true, "", ""},
    {108, ".aiff", ".aiff", "", "", "", "", "", -1, "", "2", "48000", 128000, true, "", ""},
    {109, ".mp2", ".mp2", "", "", "", "", "", -1, "", "2", "44100", 128000, true, "", ""},
    {110, ".flac", ".flac", "", "", "", "", "", -1, "flac", "2", "48000", 128000, true, "", ""},
    {111, ".m4a", ".m4a", "", "", "", "", "", -1, "", "2", "48000", 128000, true, "", ""},
    {112, ".amr", ".amr", "", "", "", "", "", -1, "libopencore_amrnb", "1", "8000", 7400, true, "", ""},
    {300, ".mp4", ".mp4", "libx264", "", "320*240", "25", "", 512000, "libfaac", "2", "48000", 128000, false, "", ""},
    {301, ".mp4", ".mp4", "libxvid", "", "320*240", "25", "", 768000, "libfaac", "2", "48000", 128000, false, "", ""},
    {302, ".mp4", ".mp4", "libxvid", "", "640*480", "25", "", 768000, "libfaac", "2", "48000", 128000, false, "", ""},
    {303, ".mp4", ".mp4", "libxvid", "", "640*480", "25", "", 768000, "libfaac", "2", "48000", 128000, false, "", ""},
    {304, ".mp4", ".mp4", "mpeg4", "", "640*480", "25", "", 600000, "libfaac", "2", "48000", 128000, false, "", ""},
    {305, ".mp4", ".mp4", "libx264", "", "640*480", "25", "", 1200000, "libfaac", "2", "48000", 128000, false, "", ""},
    {306, ".mp4", ".mp4", "libxvid", "", "640*480", "25", "", 512000, "libfaac", "2", "48000", 128000, false, "", ""},
    {307, ".mp4", ".mp4", "mpeg4", "", "320*240", "25", "", 600000, "libfaac", "2", "48000", 128000, false, "", ""},
    {308, ".mp4", ".mp4", "libxvid", "", "640*480", "25", "", 7680000, "libfaac", "2", "48000", 128000, false, "", ""},
    {309, ".mp4", ".mp4", "libx264", "", "640*480", "25", "", 1200000, "libfaac", "2", "48000", 128000, false, "", ""},
    {310, ".mp4", ".mp4", "libxvid", "", "640*480", "25", "", 512000, "libfaac", "2", "48000", 128000, false, "", ""},
    {311, ".mp4", ".mp4", "libxvid", "", "640*480", "25", "16:9", 1200000, "libfaac", "2", "48000", 128000, false, "", ""},
    {312, ".mp4", ".mp4", "libxvid", "", "320*240", "25", "", 768000, "libfaac", "2", "48000", 128000, false, "", ""},
    {313, ".mp4", ".mp4", "libxvid", "", "480*320", "25", "", 1000000, "libfaac", "2", "48000", 128000, false, "", ""},
    // Today's formats: the video bit rate comes from the list (constant
    // quality first); the engine tags H.265 in MP4 "hvc1". Opus runs at 48 kHz
    // only; ALAC keeps the source's rate unless another is chosen.
    {600, ".mp4", ".mp4", "libx265", "", "", "", "", -1, "aac", "2", "48000", 128000, false, "", ""},
    {601, ".mkv", ".mkv", "libx265", "", "", "", "", -1, "libopus", "2", "48000", 96000, false, "", ""},
    {602, ".mp4", ".mp4", "libsvtav1", "", "", "", "", -1, "aac", "2", "48000", 128000, false, "", ""},
    {603, ".webm", ".webm", "libsvtav1", "", "", "", "", -1, "libopus", "2", "48000", 96000, false, "", ""},
    {604, ".webm", ".webm", "libvpx-vp9", "", "", "", "", -1, "libopus", "2", "48000", 96000, false, "", ""},
    // The web profile: High profile (what phones and browsers decode) and
    // the index at the front, so that the file plays while it downloads.
    {605, ".mp4", ".mp4", "libx264", "", "", "", "", -1, "aac", "2", "48000", 128000, false, "", "",
     "profile:v=high;movflags=+faststart"},
    {606, ".opus", ".opus", "", "", "", "", "", -1, "libopus", "2", "48000", 128000, true, "", ""},
    {607, ".m4a", ".m4a", "", "", "", "", "", -1, "alac", "", "", -1, true, "", ""},
    {1000, ".mp4", ".mp4", "mpeg4", "", "320*240", "25", "", 528000, "libmp3lame", "2", "44100", 128000, false, "", ""},
    {1001, ".mp4", ".mp4", "mpeg4", "", "", "25", "", 768000, "libmp3lame", "2", "44100", 128000, false, "", ""},
    {1002, ".mp4", ".mp4", "libx264", "", "", "25", "", 1200000, "libmp3lame", "2", "44100", 128000, false, "", ""},
    {1003, ".mp4", ".mp4", "libx264", "", "320*240", "25", "", 1200000, "libfaac", "2", "44100", 128000, false, "", ""},
    {1004, ".mp4", ".mp4", "libx264", "", "", "25", "", 1200000, "libmp3lame", "2", "44100", 128000, false, "", ""},
    {2900, ".mp3", ".mp3", "", "", "", "", "", -1, "libmp3lame", "2", "48000", 128000, true, "", ""},
    {2901, ".mp3", ".mp3", "", "", "", "", "", -1, "libmp3lame", "2", "48000", 128000, true, "", ""},
    {2902, ".mp3", ".mp3", "", "", "", "", "", -1, "libmp3lame", "2", "48000", 128000, true, "", ""},
    {2903, ".mp3", ".mp3", "", "", "", "", "", -1, "libmp3lame", "2", "48000", 128000, true, "", ""},
};

}  // namespace

// Linear search over the rows in table order, returning the first whose code matches. For example,
// 106 gives output extension ".ra" but file extension ".rm". Codes 11, 12 and 13 give empty codecs
// and file extension, -1000 for both bit rates, targets "dvd", "svcd" and "vcd" and norm "PAL".
// Code 9 gives a 176*144 frame at 12 fps with mono 8000 Hz sound. Code 607 gives the alac codec
// with empty channels and sample rate and an audio bit rate of -1.
const Profile* ProfileFor(int formatCode) {
  auto it = std::find_if(std::begin(kProfiles), std::end(kProfiles),
                         [&](const Profile& p) { return p.formatCode == formatCode; });
  // Codes outside the table, such as 200, yield nullptr, so callers must check before reading any
  // setting. A found pointer refers to the static table and stays valid for the whole run.
  return it == std::end(kProfiles) ? nullptr : it;
}

}  // namespace catalogue
