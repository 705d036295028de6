// Encoder limits, disc presets and the x264 preset, checked against the
// encoders FFmpeg actually has.
#include <gtest/gtest.h>

#include <set>

extern "C" {
#include <libavutil/opt.h>
}

#include "engine/av_helpers.h"
#include "engine/disc_presets.h"
#include "engine/encoder_limits.h"
#include "engine/x264_preset.h"

namespace {

// A missing encoder fails the current test, yet null is still returned to the caller.
const AVCodec* Enc(const char* name) {
  const AVCodec* c = avcodec_find_encoder_by_name(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

struct RateCase {
  const char* encoder;
  AVRational asked;
  AVRational expected;
};

TEST(EncoderLimits, FrameRatesAreReplacedByTheNearestTheEncoderTakes) {
  // Hundredth rates map to the NTSC fractions, for example 2997/100 to 30000/1001. Encoders
  // without a fixed list keep whole rates such as 12 or 13. MPEG-1 and MPEG-2 pick from their
  // standard set, so 10, 15, 18 and 20 rise to 24000/1001 and 100 falls to 60.
  const RateCase cases[] = {
      {"mpeg4", {2997, 100}, {30000, 1001}},      // "29.97"
      {"mpeg4", {2397, 100}, {24000, 1001}},      // "23.97"
      {"libx264", {2398, 100}, {24000, 1001}},    // "23.98"
      {"mpeg4", {5994, 100}, {60000, 1001}},
      {"mpeg4", {12, 1}, {12, 1}},
      {"msmpeg4", {13, 1}, {13, 1}},
      {"mpeg1video", {10, 1}, {24000, 1001}},     // MPEG-1: standard rates only
      {"mpeg1video", {15, 1}, {24000, 1001}},
      {"mpeg1video", {2997, 100}, {30000, 1001}},
      {"mpeg2video", {20, 1}, {24000, 1001}},
      {"mpeg2video", {18, 1}, {24000, 1001}},
      {"mpeg2video", {25, 1}, {25, 1}},
      {"mpeg2video", {100, 1}, {60, 1}},
  };
  for (const RateCase& c : cases) {
    const AVRational got = limits::NearestFrameRate(Enc(c.encoder), c.asked);
    // av_cmp_q compares values, so equal fractions written in other terms also pass.
    EXPECT_EQ(av_cmp_q(got, c.expected), 0)
        << c.encoder << " " << c.asked.num << "/" << c.asked.den << " gave " << got.num << "/" << got.den;
  }
}

TEST(EncoderLimits, SampleRatesAreReplacedByTheNearestTheEncoderTakes) {
  struct Case {
    const char* encoder;
    int asked, expected;
  } cases[] = {
      {"mp2", 11025, 16000},    {"mp2", 44100, 44100},   {"ac3", 22050, 32000}, {"ac3", 11025, 32000},
      {"ac3", 48000, 48000},    {"libmp3lame", 11025, 11025}, {"aac", 8000, 8000},
      {"libopencore_amrnb", 44100, 8000}, {"wmav2", 96000, 48000}, {"libvorbis", 11025, 11025},
      {"flac", 22050, 22050},   {"pcm_s16le", 8000, 8000},
  };
  // Encoders with a fixed list move to a member of it, so ac3 raises 22050 to 32000. Encoders that
  // take the asked rate return it unchanged.
  for (const Case& c : cases)
    EXPECT_EQ(limits::NearestSampleRate(Enc(c.encoder), c.asked), c.expected) << c.encoder << " " << c.asked;
}

TEST(EncoderLimits, ChannelLayoutsMixUpOrDownToWhatTheEncoderTakes) {
  struct Case {
    const char* encoder;
    int asked, expected;
  } cases[] = {
      {"libmp3lame", 6, 2}, {"mp2", 6, 2}, {"libmp3lame", 1, 1}, {"ac3", 6, 6}, {"ac3", 1, 1},
      {"libopencore_amrnb", 2, 1}, {"wmav2", 6, 2}, {"aac", 6, 6}, {"pcm_s16le", 6, 6}, {"flac", 2, 2},
  };
  for (const Case& c : cases) {
    AVChannelLayout l = limits::ChannelLayoutFor(Enc(c.encoder), c.asked);
    EXPECT_EQ(l.nb_channels, c.expected) << c.encoder << " " << c.asked;
    EXPECT_TRUE(av_channel_layout_check(&l));
    // Two channels must form the standard stereo layout, not just any two-channel layout.
    if (c.expected == 2) {
      const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      EXPECT_EQ(av_channel_layout_compare(&l, &stereo), 0) << c.encoder;
    }
    // The returned layout belongs to the caller and is released here.
    av_channel_layout_uninit(&l);
  }
}

TEST(EncoderLimits, PictureSidesFollowTheEncodersAlignment) {
  // Alignment depends on both encoder and pixel format: libx264 with 4:2:0 needs even sides, rv20
  // multiples of 4, and mpeg4 with 4:4:4 none.
  EXPECT_EQ(limits::SizeAlignment(Enc("libx264"), AV_PIX_FMT_YUV420P), 2);
  EXPECT_EQ(limits::SizeAlignment(Enc("rv20"), AV_PIX_FMT_YUV420P), 4);
  EXPECT_EQ(limits::SizeAlignment(Enc("mpeg4"), AV_PIX_FMT_YUV444P), 1);
  EXPECT_EQ(limits::AlignDown(353, 2), 352);
  EXPECT_EQ(limits::AlignDown(161, 4), 160);
  // Rounding never drops below the alignment itself, so 1 with alignment 2 gives 2.
  EXPECT_EQ(limits::AlignDown(1, 2), 2);
  EXPECT_EQ(limits::AlignDown(121, 1), 121);
  // Players expect 4:2:0; an encoder that takes it is given nothing else.
  EXPECT_EQ(limits::PixelFormats(Enc("libx264")), std::vector<AVPixelFormat>{AV_PIX_FMT_YUV420P});
  EXPECT_EQ(limits::PixelFormats(Enc("mpeg2video")), std::vector<AVPixelFormat>{AV_PIX_FMT_YUV420P});
}

TEST(EncoderLimits, BitRateCandidatesStartNearestTheWish) {
  const auto c = limits::BitRateCandidates(40000);
  ASSERT_GE(c.size(), 3u);
  // Candidates start at the wish and then alternate around it by distance. 32000 and 48000 are
  // both 8000 away, and the lower one comes first.
  EXPECT_EQ(c[0], 40000);
  EXPECT_EQ(c[1], 32000);  // a tie goes to the lower rate
  EXPECT_EQ(c[2], 48000);
  std::set<int64_t> unique(c.begin(), c.end());
  EXPECT_EQ(unique.size(), c.size());
}

TEST(DiscPresets, NormComesFromTheRecordTheRateOrTheInput) {
  TFileStreamInfo pal, ntsc, none;
  TStreamInfo v;
  v.Kind = "video";
  v.FrameRate = 25;
  pal.Streams = {v};
  v.FrameRate = 30000.0 / 1001;
  ntsc.Streams = {v};
  const AVRational noRate{0, 1};
  using N = TOptionNormType;
  using D = TOptionNormDefault;
  // An explicit norm wins over the rate and the input. With auto, a rate such as 24000/1001
  // decides. With no rate, the input's video rate decides, and without input the default applies.
  // A rate like 12 also falls through to the default.
  EXPECT_FALSE(IsNtsc(N::ntPAL, D::ntNTSC, {30000, 1001}, ntsc));
  EXPECT_TRUE(IsNtsc(N::ntNTSC, D::ntPAL, {25, 1}, pal));
  EXPECT_TRUE(IsNtsc(N::ntAuto, D::ntPAL, {24000, 1001}, pal));
  EXPECT_FALSE(IsNtsc(N::ntAuto, D::ntNTSC, {25, 1}, ntsc));
  EXPECT_TRUE(IsNtsc(N::ntAuto, D::ntPAL, noRate, ntsc));
  EXPECT_FALSE(IsNtsc(N::ntAuto, D::ntNTSC, noRate, pal));
  EXPECT_TRUE(IsNtsc(N::ntAuto, D::ntNTSC, noRate, none));
  EXPECT_FALSE(IsNtsc(N::ntAuto, D::ntPAL, {12, 1}, none));
}

TEST(DiscPresets, EachTargetAndNormHasItsPlayersSettings) {
  struct Case {
    TOptionTargetType target;
    bool ntsc;
    const char *video, *audio, *container;
    int w, h, gop;
  } cases[] = {
      {TOptionTargetType::ttVCD, false, "mpeg1video", "mp2", "vcd", 352, 288, 15},
      {TOptionTargetType::ttVCD, true, "mpeg1video", "mp2", "vcd", 352, 240, 18},
      {TOptionTargetType::ttSVCD, false, "mpeg2video", "mp2", "svcd", 480, 576, 15},
      {TOptionTargetType::ttSVCD, true, "mpeg2video", "mp2", "svcd", 480, 480, 18},
      {TOptionTargetType::ttDVD, false, "mpeg2video", "ac3", "dvd", 720, 576, 15},
      {TOptionTargetType::ttDVD, true, "mpeg2video", "ac3", "dvd", 720, 480, 18},
  };
  // ttIgnore has no preset.
  EXPECT_EQ(DiscPreset(TOptionTargetType::ttIgnore, false), nullptr);
  for (const Case& c : cases) {
    const TDiscPreset* p = DiscPreset(c.target, c.ntsc);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->videoCodec, c.video);
    EXPECT_STREQ(p->audioCodec, c.audio);
    EXPECT_STREQ(p->container, c.container);
    EXPECT_EQ(p->width, c.w);
    EXPECT_EQ(p->height, c.h);
    EXPECT_EQ(p->gop, c.gop);
    // NTSC presets must run at 30000/1001 and PAL presets at 25.
    EXPECT_EQ(av_cmp_q(p->frameRate, c.ntsc ? AVRational{30000, 1001} : AVRational{25, 1}), 0);
    // What the preset names exists in this FFmpeg.
    EXPECT_NE(avcodec_find_encoder_by_name(p->videoCodec), nullptr);
    EXPECT_NE(avcodec_find_encoder_by_name(p->audioCodec), nullptr);
    EXPECT_NE(av_guess_format(p->container, nullptr, nullptr), nullptr);
  }
}

TEST(X264Preset, EveryLineIsCarriedByOptionsTheWrapperTakes) {
  const AVCodec* x264 = Enc("libx264");
  ASSERT_NE(x264, nullptr);
  const auto lines = X264DefaultLines();
  const char* legacy[] = {"coder=1", "flags=+loop", "cmp=+chroma", "partitions=+parti8x8+parti4x4+partp8x8+partb8x8",
                          "me_method=hex", "subq=7", "me_range=16", "g=250", "keyint_min=25", "sc_threshold=40",
                          "i_qfactor=0.71", "b_strategy=1", "qcomp=0.6", "qmin=10", "qmax=51", "qdiff=4",
                          "bf=3", "refs=3", "directpred=1", "trellis=1",
                          "flags2=+mixed_refs+wpred+dct8x8+fastpskip", "wpredp=2"};
  // The legacy lines are compared by position, so both their count and their order must match.
  ASSERT_EQ(lines.size(), std::size(legacy));
  av::CodecContextPtr ctx(avcodec_alloc_context3(x264));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_STREQ(lines[i].legacy, legacy[i]);
    EXPECT_FALSE(lines[i].current.empty()) << legacy[i] << " was dropped";
    // Each current key and value must be accepted by a libx264 context. AV_OPT_SEARCH_CHILDREN
    // also searches the encoder's private options, and av_opt_set returns a negative value on
    // failure.
    for (const auto& [key, value] : lines[i].current)
      EXPECT_GE(av_opt_set(ctx.get(), key.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN), 0)
          << legacy[i] << " -> " << key << "=" << value;
  }
  // The renamed ones carry today's names.
  const av::OptionList all = X264DefaultOptions();
  std::set<std::string> names;
  for (const auto& kv : all) names.insert(kv.first);
  // The renamed settings must appear under their current names, and the old names must be gone.
  for (const char* name : {"motion-est", "direct-pred", "weightp", "mixed-refs", "weightb", "8x8dct", "fast-pskip"})
    EXPECT_TRUE(names.count(name)) << name;
  for (const char* old : {"me_method", "directpred", "wpredp", "flags2"}) EXPECT_FALSE(names.count(old)) << old;
}

}  // namespace
