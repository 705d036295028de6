/*
 * Finds, for a given FFmpeg encoder, the nearest frame rate, sample rate, channel layout, pixel
 * formats, picture size and audio bit rates that it accepts. Each function combines the lists the
 * encoder advertises with tables kept here for limits the encoder does not advertise. When nothing
 * constrains a value, the requested value passes through. All functions are pure over their
 * arguments and constant tables.
 */
#include "engine/encoder_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace limits {

namespace {

// The frame rates of the MPEG-1/2 frame_rate_code, the only ones every
// MPEG-1 player and every DVD player takes.
constexpr AVRational kMpegStandardRates[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001},
                                             {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};

// Limits that some encoders check at opening without announcing them.
struct Unannounced {
  // Compared exactly against codec->name.
  std::string_view encoder;
  int onlySampleRate;  // 0 = any
  int maxSampleRate;   // 0 = any
  int maxChannels;     // 0 = any
};
constexpr Unannounced kUnannounced[] = {
    {"libopencore_amrnb", 8000, 0, 1},
    {"libopencore_amrwb", 16000, 0, 1},
    {"wmav1", 0, 48000, 2},
    {"wmav2", 0, 48000, 2},
    {"aac", 0, 96000, 8},
    {"libvorbis", 0, 0, 8},
    {"flac", 0, 0, 8},
    {"real_144", 8000, 0, 1},
};

// A linear search that returns the first matching row, or nullptr for an encoder without a row.
const Unannounced* FindUnannounced(const AVCodec* codec) {
  for (const Unannounced& u : kUnannounced)
    if (u.encoder == codec->name) return &u;
  return nullptr;
}

bool IsMpeg12(const AVCodec* codec) {
  return codec->id == AV_CODEC_ID_MPEG1VIDEO || codec->id == AV_CODEC_ID_MPEG2VIDEO;
}

AVRational Nearest(AVRational rate, const AVRational* list, size_t n) {
  // av_find_nearest_q_idx wants a list ended by {0, 0}.
  std::vector<AVRational> terminated(list, list + n);
  terminated.push_back({0, 0});
  return terminated[av_find_nearest_q_idx(rate, terminated.data())];
}

}  // namespace

AVRational NormalizeRate(AVRational rate) {
  // A non-positive term is returned unchanged, unreduced and not matched to NTSC.
  if (rate.num <= 0 || rate.den <= 0) return rate;
  const double r = av_q2d(rate);
  for (int base : {24, 30, 48, 60, 120}) {
    const double ntsc = base * 1000.0 / 1001.0;
    // For example, 2997/100 is 29.97, which is 0.00003 from 30000/1001 and 0.03 from 30, so it
    // becomes 30000/1001.
    if (std::fabs(r - ntsc) < 0.011 && std::fabs(r - base) > 0.011) return AVRational{base * 1000, 1001};
  }
  // Any other rate is reduced to lowest terms, for example 50/2 becomes 25/1.
  av_reduce(&rate.num, &rate.den, rate.num, rate.den, INT_MAX);
  return rate;
}

AVRational NearestFrameRate(const AVCodec* codec, AVRational rate) {
  rate = NormalizeRate(rate);
  // For MPEG-1/2 the standard table applies, whatever list the codec advertises.
  if (IsMpeg12(codec)) return Nearest(rate, kMpegStandardRates, std::size(kMpegStandardRates));
  if (const AVRational* list = codec->supported_framerates) {
    size_t n = 0;
    while (list[n].num) ++n;
    return Nearest(rate, list, n);
  }
  return rate;
}

int NearestSampleRate(const AVCodec* codec, int rate) {
  if (const Unannounced* u = FindUnannounced(codec)) {
    // A fixed rate from the table replaces the request and also the codec's own list.
    if (u->onlySampleRate) return u->onlySampleRate;
    if (u->maxSampleRate && rate > u->maxSampleRate) rate = u->maxSampleRate;
  }
  const int* list = codec->supported_samplerates;
  // With no advertised list, the requested rate returns, possibly capped by the table's maximum.
  if (!list || !*list) return rate;
  int best = list[0];
  // For example, with 44100 and 48000 listed, a request of 46050 is 1950 from each, so 48000 wins
  // the tie.
  for (const int* r = list; *r; ++r) {
    const long d = std::labs(long(*r) - rate), bestD = std::labs(long(best) - rate);
    // On a tie take the higher rate: no sound is lost.
    if (d < bestD || (d == bestD && *r > best)) best = *r;
  }
  return best;
}

AVChannelLayout ChannelLayoutFor(const AVCodec* codec, int channels) {
  // A count of zero or less is treated as mono.
  channels = std::max(channels, 1);
  AVChannelLayout out{};
  if (const AVChannelLayout* list = codec->ch_layouts) {
    const AVChannelLayout* best = nullptr;
    for (const AVChannelLayout* l = list; l->nb_channels; ++l) {
      if (!best) {
        best = l;
        continue;
      }
      const int d = std::abs(l->nb_channels - channels), bestD = std::abs(best->nb_channels - channels);
      // Prefer the same count, then fewer channels (a down-mix) over more.
      if (d < bestD || (d == bestD && l->nb_channels < best->nb_channels)) best = l;
    }
    if (best) {
      // Of the layouts with that count, the standard one (stereo, 5.1).
      AVChannelLayout standard{};
      av_channel_layout_default(&standard, best->nb_channels);
      // The last layout in the list that equals the default for the chosen count replaces best. If
      // none equals it, the count-nearest layout stays.
      for (const AVChannelLayout* l = list; l->nb_channels; ++l)
        if (av_channel_layout_compare(l, &standard) == 0) best = l;
      av_channel_layout_copy(&out, best);
      return out;
    }
  }
  // Reached only when the codec lists no layouts; the count is then capped by the table and given
  // the default layout.
  if (const Unannounced* u = FindUnannounced(codec); u && u->maxChannels)
    channels = std::min(channels, u->maxChannels);
  av_channel_layout_default(&out, channels);
  return out;
}

std::vector<AVPixelFormat> PixelFormats(const AVCodec* codec) {
  std::vector<AVPixelFormat> formats;
  if (!codec->pix_fmts) return formats;
  // If the codec lists YUV420P anywhere, that format is the only one returned.
  for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
    if (*f == AV_PIX_FMT_YUV420P) return {AV_PIX_FMT_YUV420P};
  for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) formats.push_back(*f);
  return formats;
}

int SizeAlignment(const AVCodec* codec, AVPixelFormat format) {
  int align = 1;
  if (const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format))
    align = std::max(1 << d->log2_chroma_w, 1 << d->log2_chroma_h);
  switch (codec->id) {
    case AV_CODEC_ID_H263:
    case AV_CODEC_ID_H263P:
    case AV_CODEC_ID_RV10:
    case AV_CODEC_ID_RV20:
      align = std::max(align, 4);
      break;
    default:
      break;
  }
  return align;
}

int AlignDown(int value, int alignment) {
  // With no real alignment, the value is only kept at least 1.
  if (alignment <= 1) return std::max(value, 1);
  // For example, 1023 with alignment 4 gives 1020, and 3 gives 4.
  return std::max(value / alignment * alignment, alignment);
}

void MaxPictureSize(const AVCodec* codec, int* width, int* height) {
  *width = *height = 0;
  switch (codec->id) {
    case AV_CODEC_ID_H263P:
    case AV_CODEC_ID_RV10:
    case AV_CODEC_ID_RV20:
      *width = 2048;
      *height = 1152;
      break;
    default:
      break;
  }
}

void FitInside(int* width, int* height, int maxW, int maxH, int alignment) {
  // Nothing changes when either limit is zero or less, or when the picture already fits.
  if (maxW <= 0 || maxH <= 0 || (*width <= maxW && *height <= maxH)) return;
  // For example, 4096x2160 into 2048x1152 scales by min(0.5, 0.533) = 0.5, giving 2048x1080.
  const double scale = std::min(double(maxW) / *width, double(maxH) / *height);
  *width = AlignDown(static_cast<int>(*width * scale), alignment);
  *height = AlignDown(static_cast<int>(*height * scale), alignment);
}

std::vector<int64_t> BitRateCandidates(int64_t wanted) {
  static constexpr int kKbps[] = {8,   16,  24,  32,  40,  48,  56,  64,  80,  96,  112, 128,
                                  144, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
  std::vector<int64_t> out;
  for (int k : kKbps) out.push_back(int64_t(k) * 1000);
  // Candidates are ordered by distance from wanted, with the lower rate first on a tie. For
  // example, 52000 gives 48000 before 56000.
  std::stable_sort(out.begin(), out.end(), [wanted](int64_t a, int64_t b) {
    const int64_t da = std::llabs(a - wanted), db = std::llabs(b - wanted);
    return da != db ? da < db : a < b;
  });
  // Every table rate is returned, including wanted itself first when it is in the table.
  return out;
}

}  // namespace limits
