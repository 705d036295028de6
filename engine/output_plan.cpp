/*
 * Turns a caller's output options and a description of the input's streams into a TOutputPlan: the
 * container, the video and audio encoders with their settings, subtitle copying, muxer options,
 * times and tags. BuildOutputPlan first refuses an empty output path, the input file itself, a
 * folder, or a name too long for its folder. It then runs a Planner, whose steps fill the plan in
 * a fixed order and stop at the first failure with its message. A disc target supplies defaults
 * for the container, codecs, sizes and rates, and a later step forces the disc's own frame rate,
 * picture size, aspect and sample rate, noting each change. Last, every option meant for an
 * encoder or the muxer is tried on a scratch context.
 */
#include "engine/output_plan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/opt.h>
#include <libavutil/parseutils.h>
}

#include "engine/disc_presets.h"
#include "engine/encoder_limits.h"
#include "engine/encoder_tuning.h"
#include "engine/messages.h"
#include "engine/presets.h"

namespace fs = std::filesystem;

namespace {

// Builds the plan step by step; the first failure stops it with its text.
class Planner {
 public:
  // Holds references to the options, the input description and the plan being filled. All three
  // must outlive the Planner.
  Planner(const TOutputOptions& o, const TFileStreamInfo& input, TOutputPlan& p)
      : o_(o), input_(input), p_(p) {}

  // The order matters. Target sets the disc preset and frame rate that later steps read. Disc
  // overrides what Video and Audio chose. Mux reads their bit rates. ExtraOptions needs to know
  // which streams are enabled. Validate checks the options that all earlier steps added.
  bool Build() {
    return Target() && Container() && Video() && Audio() && Disc() && Subtitles() && Streams() && Mux() &&
           Times() && Metadata() && ExtraOptions() && Validate();
  }
  std::string error;

 private:
  // Returns false, so a step can end with "return Fail(...)" or "x || Fail(...)".
  bool Fail(std::string text) {
    error = std::move(text);
    return false;
  }

  bool Target() {
    if (!o_.FrameRate.empty()) {
      // The rate is parsed from text such as "25" or "30000/1001". A zero or negative numerator or
      // denominator is refused.
      if (av_parse_video_rate(&rate_, o_.FrameRate.c_str()) < 0 || rate_.num <= 0 || rate_.den <= 0)
        return Fail(msg::kIncorrectFrameRate);
      rate_ = limits::NormalizeRate(rate_);
    }
    // disc_ stays null when no disc preset applies, and every later step tests it before use.
    disc_ = DiscPreset(o_.TargetType, IsNtsc(o_.NormType, o_.NormDefault, rate_, input_));
    return true;
  }

  bool Container() {
    // The container comes from a forced format name first, then from the disc's container name,
    // then from the output path's extension.
    if (!o_.FileFormat.empty()) {
      p_.format = av_guess_format(o_.FileFormat.c_str(), nullptr, nullptr);
      if (!p_.format)
        return Fail("Requested output format \"" + o_.FileFormat + "\" is not a suitable output format");
    } else if (disc_) {
      p_.format = av_guess_format(disc_->container, nullptr, nullptr);
    } else {
      p_.format = av_guess_format(nullptr, p_.path.c_str(), nullptr);
      if (!p_.format) return Fail("Unable to find a suitable output format for \"" + p_.path + "\"");
    }
    // This also catches a disc container name that av_guess_format does not find.
    return p_.format != nullptr || Fail("Unable to find a suitable output format for \"" + p_.path + "\"");
  }

  // The encoder for a stream: the name asked for, else the container's own.
  bool Encoder(AVMediaType type, const std::string& name, AVCodecID containerDefault, const AVCodec** out) {
    // When the name is empty and the container default is AV_CODEC_ID_NONE, the method succeeds
    // with *out untouched. Callers test the pointer to see that the stream stays disabled.
    const char* kind = type == AVMEDIA_TYPE_VIDEO ? "video" : "audio";
    if (name.empty()) {
      if (containerDefault == AV_CODEC_ID_NONE) return true;  // the container holds no such stream
      *out = avcodec_find_encoder(containerDefault);
      if (!*out)
        return Fail(std::string("No ") + kind + " encoder for " + avcodec_get_name(containerDefault) +
                    ", the default of the " + p_.format->name + " format, is available");
      return true;
    }
    *out = FindEncoder(name);
    if (!*out) {
      // A codec FFmpeg knows, or an external library's wrapper ("lib..."),
      // that this build was made without.
      const bool known = avcodec_find_decoder_by_name(name.c_str()) || avcodec_descriptor_get_by_name(name.c_str()) ||
                         name.rfind("lib", 0) == 0;
      return Fail(known ? "Encoder \"" + name + "\" is not available in this FFmpeg build"
                        : "Unknown encoder \"" + name + "\"");
    }
    if ((*out)->type != type) return Fail("\"" + name + "\" is not a " + kind + " encoder");
    // avformat_query_codec returns 0 when the format cannot hold the codec. A negative "unknown"
    // answer is let through.
    if (avformat_query_codec(p_.format, (*out)->id, FF_COMPLIANCE_NORMAL) == 0)
      return Fail(std::string("The ") + p_.format->name + " format cannot hold " + kind + " coded by " + name);
    return true;
  }

  bool Video() {
    TVideoPlan& v = p_.video;
    // No video plan is made when video is disabled or the input has no video stream.
    if (o_.DisableVideo || input_.BestVideoStream < 0) return true;
    // The encoder name is the explicit one, else the disc's, else empty, which means the
    // container's default.
    const std::string name = !o_.VideoCodec.empty() ? o_.VideoCodec : disc_ ? disc_->videoCodec : "";
    // Containers of sound whose only pictures are cover art (MP3, FLAC) get
    // no video unless an encoder is asked for.
    const AVCodecID def = p_.format->video_codec;
    const bool coverArtOnly = def == AV_CODEC_ID_PNG || def == AV_CODEC_ID_MJPEG;
    if (!Encoder(AVMEDIA_TYPE_VIDEO, name, coverArtOnly ? AV_CODEC_ID_NONE : def, &v.codec)) return false;
    // No codec means the container holds no video. Video then stays disabled, and this is not a
    // failure.
    if (!v.codec) return true;
    v.enabled = true;

    if (!o_.FrameSize.empty()) {
      // Sizes such as "640x480" or an abbreviation that av_parse_video_size knows are accepted.
      // Zero or negative sizes are refused.
      if (av_parse_video_size(&v.width, &v.height, o_.FrameSize.c_str()) < 0 || v.width <= 0 || v.height <= 0)
        return Fail(msg::kIncorrectFrameSize);
    } else if (disc_) {
      v.width = disc_->width;
      v.height = disc_->height;
    }
    if (!Crop()) return false;
    if (!o_.FrameAspectRatio.empty()) {
      // The aspect ratio is parsed with terms up to 255. For example, "16:9" gives 16/9, and a
      // decimal such as "1.7778" is approximated within that limit.
      if (av_parse_ratio(&v.aspect, o_.FrameAspectRatio.c_str(), 255, 0, nullptr) < 0 || v.aspect.num <= 0 ||
          v.aspect.den <= 0)
        return Fail(msg::kIncorrectAspectRatio);
    } else if (disc_) {
      v.aspect = disc_->aspect;
    }
    // The frame rate is the explicit one, else the disc's, else none. A chosen rate is moved to
    // the nearest rate the encoder supports.
    const AVRational rate = rate_.num ? rate_ : disc_ ? disc_->frameRate : AVRational{0, 1};
    if (rate.num) v.frameRate = limits::NearestFrameRate(v.codec, rate);

    // Each limit is the positive option, else the disc's value, else 0 (not set).
    v.bitRate = Positive(o_.VideoBitrate, disc_ ? disc_->videoBitRate : 0);
    v.maxRate = Positive(o_.VideoMaxRate, disc_ ? disc_->maxRate : 0);
    v.minRate = Positive(o_.VideoMinRate, disc_ ? disc_->minRate : 0);
    v.bufSize = Positive(o_.VideoBufSize, disc_ ? disc_->bufSize : 0);
    v.tolerance = Positive(o_.VideoBitRateTolerance, 0);
    v.gop = static_cast<int>(Positive(o_.GroupPictureSize, disc_ ? disc_->gop : 0));
    // Runs only with both a disc preset and an explicit video bit rate.
    if (disc_ && o_.VideoBitrate > 0) GiveWayToBitRate();

    // The disc's encoder options are added only when the chosen encoder is the disc's own.
    if (disc_ && name == disc_->videoCodec)
      v.options.insert(v.options.end(), disc_->videoOptions.begin(), disc_->videoOptions.end());
    if (!o_.VideoPreset.empty() && !ResolvePreset(o_.VideoPreset, v.codec->name, &v.options, &error))
      return false;
    // Without a preset, speed options for the encoder are added instead.
    if (o_.VideoPreset.empty()) {
      const av::OptionList speed = SpeedOptions(v.codec);
      v.options.insert(v.options.end(), speed.begin(), speed.end());
    }
    // Runs after the preset, so a quality option is appended after the preset's options.
    if (!Quality()) return false;
    if (!Tag(o_.VideoTag, "video", &v.tag)) return false;
    // A missing tag is filled with the default tag for this codec in this container.
    if (!v.tag) v.tag = DefaultVideoTag(v.codec, p_.format);
    v.language = o_.VideoLanguage;
    v.syncMethod = o_.VideoSyncMethod;
    // RealMedia stores a picture in at most 64 KB.
    if (std::string_view(p_.format->name) == "rm") v.maxPacketBytes = 65535;
    v.filters = o_.VideoFilters;
    // Only the filter chain's syntax is checked here.
    return FiltersParse(v.filters);
  }

  // A quality level asks for the encoder's constant-quality mode; a bit rate,
  // when there is one, wins and the level is not used.
  bool Quality() {
    TVideoPlan& v = p_.video;
    // A negative quality means not set.
    if (o_.VideoQuality < 0) return true;
    std::pair<std::string, std::string> option;
    // The option is built before the bit-rate check, so a level out of the encoder's range fails
    // even when a bit rate makes it unused.
    if (!QualityOption(v.codec, o_.VideoQuality, &option, &error)) return false;
    if (v.bitRate > 0) return true;
    v.quality = o_.VideoQuality;
    v.options.push_back(std::move(option));
    return true;
  }

  // A disc preset's rate limits give way to an explicit bit rate: a constant
  // rate preset becomes constant at the chosen rate, other limits widen.
  void GiveWayToBitRate() {
    TVideoPlan& v = p_.video;
    // With a constant-rate preset (minimum = maximum = 1,000,000) and a chosen rate of 1,500,000,
    // both limits become 1,500,000. With limits of 500,000 and 2,000,000, a chosen 3,000,000
    // raises the maximum to 3,000,000, and a chosen 400,000 lowers the minimum to 400,000. Limits
    // set explicitly are never changed.
    const bool explicitLimits = o_.VideoMinRate > 0 || o_.VideoMaxRate > 0;
    if (!explicitLimits && disc_->minRate == disc_->maxRate && disc_->maxRate > 0) {
      v.minRate = v.maxRate = v.bitRate;
      return;
    }
    if (o_.VideoMinRate <= 0 && v.minRate > v.bitRate) v.minRate = v.bitRate;
    if (o_.VideoMaxRate <= 0 && v.maxRate > 0 && v.maxRate < v.bitRate) v.maxRate = v.bitRate;
  }

  bool Crop() {
    TVideoPlan& v = p_.video;
    const int32_t sides[] = {o_.CropTop, o_.CropBottom, o_.CropLeft, o_.CropRight};
    // -1 means not set. Anything below -1 is refused.
    for (int32_t s : sides)
      if (s < -1) return Fail("Incorrect crop size");
    v.cropTop = std::max(o_.CropTop, 0);
    v.cropBottom = std::max(o_.CropBottom, 0);
    v.cropLeft = std::max(o_.CropLeft, 0);
    v.cropRight = std::max(o_.CropRight, 0);
    // The check needs a known input size. For example, with a width of 720, left 400 and right 320
    // crop the whole width and are refused.
    const TStreamInfo& s = input_.Streams[input_.BestVideoStream];
    if (s.Width > 0 && s.Height > 0 &&
        (v.cropLeft + v.cropRight >= s.Width || v.cropTop + v.cropBottom >= s.Height))
      return Fail("Incorrect crop size");
    return true;
  }

  bool FiltersParse(const std::string& chain) {
    if (chain.empty()) return true;
    // The chain is parsed into a throwaway graph, which the smart pointer frees. The unlinked
    // input and output lists are freed at once, since only the parse result is needed.
    av::FilterGraphPtr graph(avfilter_graph_alloc());
    AVFilterInOut *ins = nullptr, *outs = nullptr;
    const int ret = avfilter_graph_parse2(graph.get(), chain.c_str(), &ins, &outs);
    avfilter_inout_free(&ins);
    avfilter_inout_free(&outs);
    if (ret < 0) return Fail("Invalid video filter chain \"" + chain + "\": " + av::ErrorText(ret));
    return true;
  }

  bool Audio() {
    TAudioPlan& a = p_.audio;
    // No audio plan is made when audio is disabled or the input has no audio stream.
    if (o_.DisableAudio || input_.BestAudioStream < 0) return true;
    const std::string name = !o_.AudioCodec.empty() ? o_.AudioCodec : disc_ ? disc_->audioCodec : "";
    if (!Encoder(AVMEDIA_TYPE_AUDIO, name, p_.format->audio_codec, &a.codec)) return false;
    if (!a.codec) return true;
    a.enabled = true;

    // MP4 files hold MP3 only at the rates of MPEG-1 and MPEG-2 (16 kHz up).
    if (std::string_view(p_.format->name) == "mp4" && a.codec->id == AV_CODEC_ID_MP3) a.minSampleRate = 16000;
    const int rate = static_cast<int>(Positive(o_.AudioSampleRate, disc_ ? disc_->sampleRate : 0));
    // The requested rate is first raised to the minimum, then moved to the nearest rate the codec
    // supports. For example, asking 8000 Hz for MP3 in MP4 tries 16000.
    if (rate > 0) a.sampleRate = limits::NearestSampleRate(a.codec, std::max(rate, a.minSampleRate));
    // The channel count comes from the option, or from a disc with a fixed count. The layout the
    // codec supports may hold a different count, and that count is the one kept.
    int channels = static_cast<int>(Positive(o_.AudioChannels, disc_ && disc_->fixedChannels ? disc_->channels : 0));
    if (channels > 0) {
      AVChannelLayout layout = limits::ChannelLayoutFor(a.codec, channels);
      a.channels = layout.nb_channels;
      av_channel_layout_uninit(&layout);
    }
    // A disc whose channel count is not fixed gets it as a minimum instead, unless channels were
    // chosen.
    if (disc_ && !disc_->fixedChannels && o_.AudioChannels <= 0) a.minChannels = disc_->channels;
    a.bitRate = Positive(o_.AudioBitrate, disc_ ? disc_->audioBitRate : 0);
    a.tolerance = Positive(o_.AudioBitRateTolerance, 0);
    // A volume of 256 means unchanged, so 512 becomes a factor of 2.0 and 128 a factor of 0.5.
    if (o_.AudioVolume > 0 && o_.AudioVolume != 256) a.volume = o_.AudioVolume / 256.0;
    if (!o_.AudioPreset.empty() && !ResolvePreset(o_.AudioPreset, a.codec->name, &a.options, &error))
      return false;
    if (!Tag(o_.AudioTag, "audio", &a.tag)) return false;
    a.language = o_.AudioLanguage;
    // A negative sync method becomes 0.
    a.syncMethod = std::max(o_.AudioSyncMethod, 0);
    return true;
  }

  // A disc's players take its norm's frame rate and picture sizes and its
  // sample rate only, whatever was chosen: other choices give way.
  bool Disc() {
    if (!disc_) return true;
    // The norm's name comes from the disc's frame rate: a numerator of 25 means PAL, anything else
    // NTSC.
    const char* norm = disc_->frameRate.num == 25 ? "PAL" : "NTSC";
    const std::string target = std::string(disc_->container) + " (" + norm + ")";
    TVideoPlan& v = p_.video;
    if (v.enabled) {
      // av_cmp_q is nonzero when the two rates differ, including a video left with no rate.
      if (av_cmp_q(v.frameRate, disc_->frameRate)) {
        p_.notes.push_back("frame rate " + RateText(v.frameRate) + " does not suit " + target + ": using " +
                           RateText(disc_->frameRate));
        v.frameRate = disc_->frameRate;
      }
      const auto [width, height] = NearestDiscSize(*disc_, v.width, v.height);
      if (width != v.width || height != v.height) {
        p_.notes.push_back("picture size " + std::to_string(v.width) + "x" + std::to_string(v.height) +
                           " does not suit " + target + ": using " + std::to_string(width) + "x" +
                           std::to_string(height));
        v.width = width;
        v.height = height;
      }
      const AVRational aspect = NearestDiscAspect(*disc_, v.aspect);
      if (av_cmp_q(aspect, v.aspect)) {
        p_.notes.push_back("aspect " + RateText(v.aspect, ':') + " does not suit " + target + ": using " +
                           RateText(aspect, ':'));
        v.aspect = aspect;
      }
    }
    TAudioPlan& a = p_.audio;
    if (a.enabled && a.sampleRate != disc_->sampleRate) {
      p_.notes.push_back("sample rate " + std::to_string(a.sampleRate) + " Hz does not suit " + target +
                         ": using " + std::to_string(disc_->sampleRate) + " Hz");
      a.sampleRate = disc_->sampleRate;
    }
    return true;
  }

  static std::string RateText(AVRational r, char separator = '/') {
    // The text is "25" for 25/1 with '/', "30000/1001" otherwise, and always "4:3"-style with ':'.
    return r.den == 1 && separator == '/' ? std::to_string(r.num)
                                          : std::to_string(r.num) + separator + std::to_string(r.den);
  }

  bool Subtitles() {
    if (o_.DisableSubtitle) return true;
    // Only "copy", or no subtitle codec at all, is accepted.
    if (!o_.SubtitleCodec.empty() && o_.SubtitleCodec != "copy")
      return Fail("Subtitle encoder \"" + o_.SubtitleCodec + "\": subtitles can only be copied (\"copy\")");
    // Subtitles are copied when any input stream is a subtitle stream.
    for (const TStreamInfo& s : input_.Streams) p_.subtitles = p_.subtitles || s.Kind == "subtitle";
    p_.subtitleLanguage = o_.SubtitleLanguage;
    return true;
  }

  bool Streams() {
    if (p_.video.enabled || p_.audio.enabled) return true;
    // The message names missing audio when the input has none and the output could not take video
    // either.
    if (input_.BestAudioStream < 0 && (o_.DisableVideo || !p_.format->video_codec))
      return Fail("The input has no audio stream for this audio output");
    return Fail("Nothing to convert: the input has no stream that this output can hold");
  }

  bool Mux() {
    const int64_t packetSize = Positive(o_.PacketSize, disc_ ? disc_->packetSize : 0);
    int64_t muxRate = Positive(o_.MuxRate, disc_ ? disc_->muxRate : 0);
    // A fixed disc mux rate gives way to explicit bit rates that need more.
    if (o_.MuxRate <= 0 && muxRate > 0 && (o_.VideoBitrate > 0 || o_.VideoMaxRate > 0 || o_.AudioBitrate > 0)) {
      const int64_t needed = std::max(p_.video.bitRate, p_.video.maxRate) + p_.audio.bitRate;
      if (needed > muxRate) muxRate = 0;
    }
    const double preload = o_.MuxPreload >= 0 ? o_.MuxPreload : disc_ ? disc_->preload : 0;
    if (packetSize > 0) p_.muxOptions.emplace_back("packetsize", std::to_string(packetSize));
    if (muxRate > 0) p_.muxOptions.emplace_back("muxrate", std::to_string(muxRate));
    // The preload is given in seconds and passed in microseconds, so 0.5 becomes "500000".
    if (preload > 0) p_.muxOptions.emplace_back("preload", std::to_string(std::llround(preload * 1e6)));
    if (o_.MuxDelay >= 0) p_.maxDelay = std::llround(double(o_.MuxDelay) * 1e6);
    // Record fields a container has no use for are left out, not refused.
    std::erase_if(p_.muxOptions, [this](const auto& kv) { return !MuxerKnows(kv.first); });
    return true;
  }

  bool Times() {
    // Only positive times are taken. Anything else leaves the plan's defaults.
    if (o_.TimeStart != kNoTimestamp && o_.TimeStart > 0) p_.start = o_.TimeStart;
    if (o_.TimeLength != kNoTimestamp && o_.TimeLength > 0) p_.length = o_.TimeLength;
    p_.copyTimestamps = o_.CopyTimestamp;
    return true;
  }

  bool Metadata() {
    const TMetadataInfo& m = o_.Info;
    // Empty values are left out of the plan's tags.
    auto add = [this](const char* key, const std::string& value) {
      if (!value.empty()) p_.metadata.emplace_back(key, value);
    };
    if (m.TimeStamp > 0) {
      // Days since 1899-12-30 (the Windows date) to an ISO 8601 UTC time.
      const time_t t = static_cast<time_t>(std::llround((m.TimeStamp - 25569.0) * 86400.0));
      struct tm tm {};
      char buf[32];
      if (gmtime_r(&t, &tm) && strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000000Z", &tm))
        add("creation_time", buf);
    }
    // The year is written as the "date" tag.
    if (m.Year > 0) add("date", std::to_string(m.Year));
    if (m.Track > 0) add("track", std::to_string(m.Track));
    add("title", m.Title);
    // RealMedia and ASF name the author field so; other containers "artist".
    const std::string fmt = p_.format->name;
    add(fmt == "rm" || fmt == "asf" || fmt == "asf_stream" ? "author" : "artist", m.Author);
    add("copyright", m.Copyright);
    add("comment", m.Comment);
    add("album", m.Album);
    add("genre", m.Genre);
    return true;
  }

  // Extra "name=value" options go to every part that knows them: the muxer,
  // the video encoder, the audio encoder. As with the ffmpeg tool, a name
  // ending ":v" or ":a" ("profile:v=high") is for that stream's encoder only.
  bool ExtraOptions() {
    av::OptionList extra;
    std::string bad;
    // Each line must have the form name=value. The first line that does not is reported.
    if (!av::ParseOptionLines(o_.ExtOptions, extra, &bad))
      return Fail(msg::InvalidOption(bad, "", "the output", "not of the form name=value"));
    for (const auto& [name, value] : extra) {
      std::string key = name;
      char only = 0;
      // "profile:v" becomes the key "profile", for the video encoder only. A name of two
      // characters or fewer is never split.
      if (key.size() > 2 && key[key.size() - 2] == ':' && (key.back() == 'v' || key.back() == 'a')) {
        only = key.back();
        key.resize(key.size() - 2);
      }
      bool used = false;
      // An unsuffixed name goes to every part that knows it: the muxer, the video encoder and the
      // audio encoder.
      if (!only && MuxerKnows(key)) {
        p_.muxOptions.emplace_back(key, value);
        used = true;
      }
      if (only != 'a' && p_.video.enabled && CodecKnows(p_.video.codec, key)) {
        p_.video.options.emplace_back(key, value);
        used = true;
      }
      if (only != 'v' && p_.audio.enabled && CodecKnows(p_.audio.codec, key)) {
        p_.audio.options.emplace_back(key, value);
        used = true;
      }
      // A stream's option with no such stream in this output has nothing to do.
      const bool streamAbsent = (only == 'v' && !p_.video.enabled) || (only == 'a' && !p_.audio.enabled);
      // A name no part took fails, unless it was meant for a stream this output lacks.
      if (!used && !streamAbsent) return Fail(msg::InvalidOption(name, value, "the output", "Option not found"));
    }
    return true;
  }

  bool MuxerKnows(const std::string& key) const {
    // The generic format-context options are searched first, then the format's private options.
    // AV_OPT_SEARCH_FAKE_OBJ searches a class without an instance.
    const AVClass* generic = avformat_get_class();
    if (av_opt_find(&generic, key.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ)) return true;
    const AVClass* priv = p_.format->priv_class;
    return priv && av_opt_find(&priv, key.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ);
  }

  static bool CodecKnows(const AVCodec* codec, const std::string& key) {
    // The generic codec-context options are searched first, then the encoder's private options.
    const AVClass* generic = avcodec_get_class();
    if (av_opt_find(&generic, key.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ)) return true;
    const AVClass* priv = codec->priv_class;
    return priv && av_opt_find(&priv, key.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ);
  }

  // Each option is tried on a scratch encoder or muxer, so that a name or a
  // value the library refuses is reported now with the invalid-option text.
  bool Validate() {
    if (!ValidateCodec(p_.video.codec, p_.video.options) || !ValidateCodec(p_.audio.codec, p_.audio.options))
      return false;
    // Without muxer options, no scratch context is made.
    if (p_.muxOptions.empty()) return true;
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, p_.format, nullptr, nullptr) < 0 || !oc)
      return Fail(av::ErrorText(AVERROR(ENOMEM)));
    std::string failure;
    for (const auto& [key, value] : p_.muxOptions) {
      const int ret = av_opt_set(oc, key.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
      if (ret < 0) {
        failure = msg::InvalidOption(key, value, p_.format->name, av::ErrorText(ret));
        break;
      }
    }
    // The scratch context is freed before the result is given, whether or not an option failed.
    avformat_free_context(oc);
    return failure.empty() || Fail(failure);
  }

  bool ValidateCodec(const AVCodec* codec, const av::OptionList& options) {
    if (!codec || options.empty()) return true;
    // The scratch context is freed by its smart pointer on every return.
    av::CodecContextPtr scratch(avcodec_alloc_context3(codec));
    if (!scratch) return Fail(av::ErrorText(AVERROR(ENOMEM)));
    for (const auto& [key, value] : options) {
      const int ret = av_opt_set(scratch.get(), key.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
      if (ret < 0) return Fail(msg::InvalidOption(key, value, codec->name, av::ErrorText(ret)));
    }
    return true;
  }

  // Zero and negative values both fall back, matching "applied only when positive".
  static int64_t Positive(int64_t value, int64_t fallback) { return value > 0 ? value : fallback; }

  // An empty tag keeps the default. Otherwise exactly four characters are required, such as
  // "XVID", and MKTAG packs them with the first character in the lowest byte.
  bool Tag(const std::string& text, const char* kind, uint32_t* tag) {
    if (text.empty()) return true;
    if (text.size() != 4) return Fail(std::string("Incorrect ") + kind + " tag \"" + text + "\"");
    *tag = MKTAG(text[0], text[1], text[2], text[3]);
    return true;
  }

  const TOutputOptions& o_;
  const TFileStreamInfo& input_;
  TOutputPlan& p_;
  const TDiscPreset* disc_ = nullptr;
  AVRational rate_{0, 1};
};

}  // namespace

const AVCodec* FindEncoder(const std::string& name) {
  // libfaac left FFmpeg long ago; its native encoder does the same job.
  if (name == "libfaac") return avcodec_find_encoder_by_name("aac");
  return avcodec_find_encoder_by_name(name.c_str());
}

// When both paths exist, device and inode numbers decide, which catches hard links and different
// spellings of one path. Otherwise the weakly canonical paths are compared, and any error counts
// as different files.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ec1, ec2;
  const fs::path ca = fs::weakly_canonical(a, ec1), cb = fs::weakly_canonical(b, ec2);
  return !ec1 && !ec2 && ca == cb;
}

bool NameFits(const std::string& path) {
  const fs::path p(path);
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  // When pathconf cannot tell, for example for a missing folder, the NAME_MAX and PATH_MAX limits
  // apply. The full path must stay below its limit, which leaves room for the terminator.
  const long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
  const long pathMax = pathconf(folder.c_str(), _PC_PATH_MAX);
  return p.filename().string().size() <= static_cast<size_t>(nameMax > 0 ? nameMax : NAME_MAX) &&
         path.size() < static_cast<size_t>(pathMax > 0 ? pathMax : PATH_MAX);
}

bool BuildOutputPlan(const TOutputOptions& o, const TFileStreamInfo& input, const std::string& inputPath,
                     const std::string& outputPath, TOutputPlan* plan, std::string* error) {
  if (outputPath.empty()) {
    *error = msg::kNoOutputFile;
    return false;
  }
  if (SameFile(inputPath, outputPath)) {
    *error = "The output file is the input file itself: \"" + outputPath + "\"";
    return false;
  }
  std::error_code ec;
  if (fs::is_directory(outputPath, ec)) {
    *error = "\"" + outputPath + "\": " + av::ErrorText(AVERROR(EISDIR));
    return false;
  }
  if (!NameFits(outputPath)) {
    *error = "Cannot create the output file \"" + outputPath + "\": " + av::ErrorText(AVERROR(ENAMETOOLONG));
    return false;
  }
  // The plan is built in a local object and moved out only on success, so a failure leaves *plan
  // as it was.
  TOutputPlan p;
  p.path = outputPath;
  Planner planner(o, input, p);
  if (!planner.Build()) {
    *error = planner.error;
    return false;
  }
  *plan = std::move(p);
  return true;
}
