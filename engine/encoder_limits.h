// What an encoder accepts, and the nearest value it accepts to the one asked
// for, in the manner of the ffmpeg tool: a frame rate, sample rate, channel
// layout or picture size the encoder cannot take is replaced, never refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

namespace limits {

// The television rates written as decimals ("29.97", "23.97", "23.98",
// "59.94") are the NTSC fractions 30000/1001, 24000/1001, 60000/1001.
AVRational NormalizeRate(AVRational rate);

// The encoder's nearest frame rate to rate. MPEG-1 and MPEG-2 take only the
// eight standard rates (23.976 to 60); encoders with a list take one of it;
// others take any rate.
AVRational NearestFrameRate(const AVCodec* codec, AVRational rate);

// The encoder's nearest sample rate to rate (rate itself when it takes any).
int NearestSampleRate(const AVCodec* codec, int rate);

// The layout the encoder takes for a wish of `channels` channels: the same
// count when it can, else the nearest it has (down-mix or up-mix).
AVChannelLayout ChannelLayoutFor(const AVCodec* codec, int channels);

// The encoder's pixel formats, most compatible first (4:2:0 when it takes
// it, for players); empty when it takes any.
std::vector<AVPixelFormat> PixelFormats(const AVCodec* codec);

// The multiple that picture sides must be for this encoder and format
// (2 for 4:2:0, 4 for the H.263 family, ...).
int SizeAlignment(const AVCodec* codec, AVPixelFormat format);
// Rounds down to the alignment, never below it.
int AlignDown(int value, int alignment);

// The largest picture the encoder takes (0 = no limit of its own): the
// H.263 family, RealVideo among it, stops at 2048x1152.
void MaxPictureSize(const AVCodec* codec, int* width, int* height);
// width x height scaled down, the aspect kept, to fit maxW x maxH, sides
// rounded down to the alignment. Unchanged when it fits (or there is no limit).
void FitInside(int* width, int* height, int maxW, int maxH, int alignment);

// Audio bit rates to try, nearest to wanted first, when the encoder refuses
// wanted for its sample rate and channels (MP2's fixed table, Vorbis's range).
std::vector<int64_t> BitRateCandidates(int64_t wanted);

}  // namespace limits
