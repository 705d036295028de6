/*
 * Opens input files through libavformat, picks the video and audio streams every caller uses, and
 * describes an opened input as data or as text. OpenInput refuses pipes, sockets and character
 * devices, reuses an analysed input when the request allows, and otherwise opens, rejects unknown
 * options, reads stream info and requires a chosen stream. BestStream ranks candidates by a tuple,
 * so ChooseStreams gives OpenInput, DescribeStreams and other callers the same pick. The text
 * helpers follow the layout of the ffmpeg tool's input header.
 */
#include "engine/media_input.h"

#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <tuple>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "engine/input_reuse.h"
#include "engine/messages.h"

namespace media {

namespace {

bool IsPicture(const AVStream* st) { return st->disposition & AV_DISPOSITION_ATTACHED_PIC; }

// Video other than an attached picture; BestStream skips the rest when choosing video.
bool IsMovingPicture(const AVStream* st) {
  return st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !IsPicture(st);
}

// A negative id takes every stream; otherwise the stream must appear in some program with that id.
bool InProgram(const AVFormatContext* ic, int programId, unsigned streamIndex) {
  if (programId < 0) return true;
  for (unsigned p = 0; p < ic->nb_programs; ++p) {
    const AVProgram* prog = ic->programs[p];
    if (prog->id != programId) continue;
    for (unsigned i = 0; i < prog->nb_stream_indexes; ++i)
      if (prog->stream_index[i] == streamIndex) return true;
  }
  return false;
}

std::string Tag(const AVDictionary* m, const char* key) {
  const AVDictionaryEntry* e = av_dict_get(m, key, nullptr, 0);
  // An absent key gives an empty string.
  return e ? e->value : std::string();
}

std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

void AppendMetadata(std::string& out, const AVDictionary* m, const char* indent) {
  if (av_dict_count(m) == 0) return;
  out += indent;
  out += "Metadata:\n";
  const AVDictionaryEntry* e = nullptr;
  while ((e = av_dict_get(m, "", e, AV_DICT_IGNORE_SUFFIX))) {
    // The language is left out here; StreamLine shows a stream's language in parentheses after its
    // number.
    if (std::string_view(e->key) == "language") continue;
    out += Printf("%s  %-16s: %s\n", indent, e->key, e->value);
  }
}

// "25 fps", "29.97 fps": the way the ffmpeg tool prints rates.
std::string RateText(double rate, const char* unit) {
  // Rounded to hundredths: 29.97 gives 2997, not whole, so two decimals; 25 gives 2500, printed
  // "25"; 90000 gives 9000000, a multiple of 100000, printed "90k".
  const uint64_t v = static_cast<uint64_t>(rate * 100 + 0.5);
  if (v % 100) return Printf(", %3.2f %s", rate, unit);
  if (v % (100 * 1000)) return Printf(", %1.0f %s", rate, unit);
  return Printf(", %1.0fk %s", rate / 1000, unit);
}

std::string StreamLine(const AVFormatContext* ic, unsigned i) {
  const AVStream* st = ic->streams[i];
  std::string line = Printf("  Stream #0:%u", i);
  const std::string lang = Tag(st->metadata, "language");
  if (!lang.empty()) line += "(" + lang + ")";
  line += ": ";

  char desc[256] = "unknown";
  // avcodec_string needs a codec context; when one cannot be built the description stays
  // "unknown".
  if (AVCodecContext* c = avcodec_alloc_context3(nullptr)) {
    if (avcodec_parameters_to_context(c, st->codecpar) >= 0) avcodec_string(desc, sizeof desc, c, 0);
    avcodec_free_context(&c);
  }
  line += desc;

  if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
    if (st->avg_frame_rate.num && st->avg_frame_rate.den)
      line += RateText(av_q2d(st->avg_frame_rate), "fps");
    if (st->r_frame_rate.num && st->r_frame_rate.den) line += RateText(av_q2d(st->r_frame_rate), "tbr");
    if (st->time_base.num && st->time_base.den) line += RateText(1 / av_q2d(st->time_base), "tbn");
  }
  if (st->disposition & AV_DISPOSITION_DEFAULT) line += " (default)";
  if (IsPicture(st)) line += " (attached pic)";
  line += "\n";
  return line;
}

std::string DurationText(int64_t duration) {
  if (duration == AV_NOPTS_VALUE || duration <= 0) return "N/A";
  // Half a centisecond is added so the centiseconds round to nearest: 1234567890 µs becomes
  // 1234572890, that is 1234 s and 57 cs, "00:20:34.57"; the guard keeps the sum within int64.
  const int64_t d = duration + (duration <= INT64_MAX - 5000 ? 5000 : 0);
  const int64_t secs = d / AV_TIME_BASE, centis = d % AV_TIME_BASE / 10000;
  return Printf("%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%02" PRId64, secs / 3600, secs / 60 % 60,
                secs % 60, centis);
}

}  // namespace

bool MayOpen(const std::string& path, std::string* error) {
  struct stat st {};
  // A path that cannot be stat'ed passes, so the open reports the error; directories, block
  // devices and regular files pass too.
  if (stat(path.c_str(), &st) != 0) return true;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode)) {
    *error = msg::kNotAFile;
    return false;
  }
  return true;
}

av::InputFormatPtr OpenInput(const OpenRequest& request, std::string* error) {
  if (!MayOpen(request.path, error)) return nullptr;
  // An input kept after an earlier look is in the state a fresh analysis
  // leaves; with options of its own the opener needs a fresh open.
  if (request.analysed && (!request.options || request.options->Empty())) {
    // Take empties the kept input whatever it returns, so a refused one is closed and a fresh open
    // follows.
    if (av::InputFormatPtr kept = request.analysed->Take(request.path, request.formatName)) {
      // The kept context still holds the interrupt of whoever opened it; this request's replaces
      // it.
      kept->interrupt_callback = request.interrupt;
      return kept;
    }
  }
  const AVInputFormat* forced = nullptr;
  if (!request.formatName.empty()) {
    forced = av_find_input_format(request.formatName.c_str());
    if (!forced) {
      *error = "Unknown input format: \"" + request.formatName + "\"";
      return nullptr;
    }
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) {
    *error = av::ErrorText(AVERROR(ENOMEM));
    return nullptr;
  }
  raw->interrupt_callback = request.interrupt;
  // A copy, since avformat_open_input consumes the options it recognises and leaves the rest.
  av::Dict options = request.options ? *request.options : av::Dict();
  int ret = avformat_open_input(&raw, av::FileUrl(request.path).c_str(), forced, options.Out());
  if (ret < 0) {  // avformat_open_input frees the context on failure
    // An input that ends before anything was recognised is no media.
    *error = av::ErrorText(ret == AVERROR_EOF ? AVERROR_INVALIDDATA : ret);
    return nullptr;
  }
  av::InputFormatPtr ic(raw);
  // Any entry left was recognised by nothing; the first such key is reported and ic closes the
  // input.
  if (!options.Empty()) {
    const std::string key = options.FirstKey();
    const AVDictionaryEntry* e = av_dict_get(options.Get(), key.c_str(), nullptr, 0);
    *error = msg::InvalidOption(key, e ? e->value : "", ic->iformat->name, "Option not found");
    return nullptr;
  }
  ret = avformat_find_stream_info(ic.get(), nullptr);
  // A failed analysis is tolerated when streams were found; with none the error stands.
  if (ret < 0 && ic->nb_streams == 0) {
    *error = av::ErrorText(ret == AVERROR_EOF ? AVERROR_INVALIDDATA : ret);
    return nullptr;
  }
  // Opened media with no decodable audio or moving video is refused here, so every caller applies
  // the same rule.
  if (ChooseStreams(ic.get()).None()) {
    *error = msg::kNoMediaStream;
    return nullptr;
  }
  return ic;
}

namespace {

// The ffmpeg tool's rule: a stream it can decode, with its parameters known;
// then the default one; then the largest picture or the most channels; then
// the highest bit rate. Cover art is never the video.
int BestStream(const AVFormatContext* ic, AVMediaType type, int programId) {
  int best = -1;
  // Compared as a tuple, in order: parameters complete, default flag, size, bit rate; a default
  // stereo stream beats a non-default six-channel one, since the flag comes before the channel
  // count.
  std::tuple<int, int, int64_t, int64_t> bestScore{};
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    const AVStream* st = ic->streams[i];
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_type != type || !InProgram(ic, programId, i)) continue;
    if (type == AVMEDIA_TYPE_VIDEO && !IsMovingPicture(st)) continue;
    // Streams with no decoder are never chosen.
    if (!avcodec_find_decoder(par->codec_id)) continue;
    const bool complete = type == AVMEDIA_TYPE_VIDEO ? par->width > 0 && par->height > 0
                                                     : par->sample_rate > 0 && par->ch_layout.nb_channels > 0;
    const int64_t size = type == AVMEDIA_TYPE_VIDEO ? int64_t(par->width) * par->height
                                                    : par->ch_layout.nb_channels;
    const auto score = std::make_tuple(complete ? 1 : 0, st->disposition & AV_DISPOSITION_DEFAULT ? 1 : 0,
                                       size, par->bit_rate);
    // Only a strictly better score replaces, so on a tie the lower index stays; the first
    // candidate is taken whatever its score.
    if (best < 0 || score > bestScore) {
      best = static_cast<int>(i);
      bestScore = score;
    }
  }
  return best;
}

}  // namespace

TStreamChoice ChooseStreams(const AVFormatContext* ic, int programId) {
  return {BestStream(ic, AVMEDIA_TYPE_VIDEO, programId), BestStream(ic, AVMEDIA_TYPE_AUDIO, programId)};
}

TFileStreamInfo DescribeStreams(const AVFormatContext* ic, int programId) {
  TFileStreamInfo info;
  info.FormatName = ic->iformat->name;
  // A missing duration or start reads 0.
  info.Duration = ic->duration == AV_NOPTS_VALUE ? 0 : ic->duration;
  info.StartTime = ic->start_time == AV_NOPTS_VALUE ? 0 : ic->start_time;
  info.BitRate = ic->bit_rate;
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    const AVStream* st = ic->streams[i];
    const AVCodecParameters* par = st->codecpar;
    TStreamInfo s;
    s.Index = static_cast<int>(i);
    const char* kind = av_get_media_type_string(par->codec_type);
    s.Kind = kind ? kind : "unknown";
    s.CodecName = avcodec_get_name(par->codec_id);
    s.AttachedPicture = IsPicture(st);
    s.Language = Tag(st->metadata, "language");
    s.BitRate = par->bit_rate;
    if (st->duration != AV_NOPTS_VALUE) s.Duration = av::ToMicros(st->duration, st->time_base);
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      s.Width = par->width;
      s.Height = par->height;
      // The average rate is preferred; r_frame_rate serves when its numerator is 0.
      AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
      if (rate.num > 0 && rate.den > 0) s.FrameRate = av_q2d(rate);
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      s.SampleRate = par->sample_rate;
      s.Channels = par->ch_layout.nb_channels;
    }
    info.Streams.push_back(std::move(s));
  }
  const TStreamChoice chosen = ChooseStreams(ic, programId);
  info.BestVideoStream = chosen.video;
  info.BestAudioStream = chosen.audio;
  return info;
}

std::string InfoText(const AVFormatContext* ic, const std::string& displayName) {
  std::string out = Printf("Input #0, %s, from '", ic->iformat->name) + displayName + "':\n";
  AppendMetadata(out, ic->metadata, "  ");
  out += "  Duration: " + DurationText(ic->duration);
  if (ic->start_time != AV_NOPTS_VALUE) {
    const int64_t s = ic->start_time;
    // Sign and magnitudes are printed apart: -1500000 µs gives "-1.500000", and -500000 gives
    // "-0.500000", which the bare quotient 0 would lose.
    out += Printf(", start: %s%d.%06d", s < 0 ? "-" : "", int(llabs(s / AV_TIME_BASE)),
                  int(llabs(s % AV_TIME_BASE)));
  }
  out += ", bitrate: ";
  out += ic->bit_rate > 0 ? Printf("%" PRId64 " kb/s", ic->bit_rate / 1000) : "N/A";
  out += "\n";
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    out += StreamLine(ic, i);
    AppendMetadata(out, ic->streams[i]->metadata, "    ");
  }
  // The last line's newline is dropped, so the text ends without one.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace media
