/*
 * Generates the media files the engine tests read, using the ffmpeg command-line tool, at most
 * once per name into a per-process scratch directory that a global gtest environment deletes after
 * all tests. Once caches each made path under a mutex, so repeated calls and threads get the same
 * file. A failed make is reported as a test failure, but its path is still cached and returned.
 * Several makers damage a file ffmpeg wrote, by cutting it short or zeroing its payload. DecodeAll
 * opens a file with libavformat, records container and stream facts, then decodes every packet and
 * flushes each decoder, tallying frames, timestamps, audio peaks and the brightest quarter per
 * stream.
 */
#include "tests/engine/test_media.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "engine/av_helpers.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace fs = std::filesystem;

namespace testmedia {

namespace {

class ScratchRemover : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ec;
    // Errors are swallowed through ec so a half-removed directory does not fail the run.
    if (!Dir().empty()) fs::remove_all(Dir(), ec);
  }
};

// gtest takes ownership of the environment; the pointer is kept only to run this registration at
// static initialisation.
[[maybe_unused]] const auto* const kRemover = ::testing::AddGlobalTestEnvironment(new ScratchRemover);

// Makes a file once per process: make(path) writes it.
template <typename Make>
std::string Once(const std::string& name, Make make) {
  // These statics belong to each instantiation, and each lambda type makes its own. So the cache
  // is keyed by name only among calls through the same maker; all MadeOnce calls share one.
  static std::mutex mutex;
  static std::map<std::string, std::string> made;
  std::lock_guard lock(mutex);
  auto it = made.find(name);
  if (it != made.end()) return it->second;
  const std::string path = Dir() + "/" + name;
  // The path is cached even on failure, so later calls do not retry and return a missing or
  // partial file.
  if (!make(path)) ADD_FAILURE() << "could not make test media " << name;
  made[name] = path;
  return path;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

const std::string& Dir() {
  static const std::string dir = [] {
    // The process id in the name keeps test processes running at once out of each other's files.
    const fs::path p = fs::temp_directory_path() / ("qv-engine-tests-" + std::to_string(getpid()));
    fs::create_directories(p);
    return p.string();
  }();
  return dir;
}

std::string FreshDir(const std::string& name) {
  static std::mutex mutex;
  static int counter = 0;
  std::lock_guard lock(mutex);
  // The counter makes every call a new directory, even for a repeated name: "stale" gives
  // "stale-1", then "stale-2".
  const fs::path p = fs::path(Dir()) / (name + "-" + std::to_string(++counter));
  fs::create_directories(p);
  return p.string();
}

bool Ffmpeg(const std::string& args) {
  // Runs through the shell with all output discarded. -y overwrites an existing file and -nostdin
  // keeps ffmpeg from reading the terminal.
  const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " >/dev/null 2>&1";
  // True only when the command exits with status 0.
  return std::system(cmd.c_str()) == 0;
}

std::string MadeOnce(const std::string& name, const std::string& args) {
  // The quoted path goes last, where ffmpeg takes it as the output file.
  return Once(name, [&args](const std::string& p) { return Ffmpeg(args + " " + Quote(p)); });
}

std::string Clip() {
  return Once("clip.mkv", [](const std::string& p) {
    return Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25:duration=2 "
                  "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                  "-ac 2 -c:v mpeg4 -q:v 4 -c:a pcm_s16le " + Quote(p));
  });
}

std::string Tone() {
  return Once("tone.wav", [](const std::string& p) {
    return Ffmpeg("-f lavfi -i sine=frequency=660:sample_rate=44100:duration=2 -ac 2 " + Quote(p));
  });
}

std::string Surround() {
  return Once("surround.wav", [](const std::string& p) {
    return Ffmpeg("-f lavfi -i sine=frequency=330:sample_rate=48000:duration=2 "
                  "-af aformat=channel_layouts=5.1 -c:a pcm_s16le " + Quote(p));
  });
}

std::string OddSize() {
  return Once("odd.mkv", [](const std::string& p) {
    return Ffmpeg("-f lavfi -i testsrc=size=161x121:rate=25:duration=1 "
                  "-f lavfi -i sine=sample_rate=22050:duration=1 "
                  "-c:v mpeg4 -q:v 5 -c:a pcm_s16le " + Quote(p));
  });
}

std::string RawStream() {
  return Once("raw.h264", [](const std::string& p) {
    return Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=1 "
                  "-c:v libx264 -pix_fmt yuv420p -preset ultrafast -f h264 " + Quote(p));
  });
}

namespace {

// A copy of whole at p cut to a share of its size.
bool CutCopy(const std::string& whole, const std::string& p, double share) {
  std::error_code ec;
  const auto size = fs::file_size(whole, ec);
  if (ec) return false;
  fs::copy_file(whole, p, fs::copy_options::overwrite_existing, ec);
  // A share of 0.5 on a 1000-byte file leaves 500 bytes.
  fs::resize_file(p, static_cast<uintmax_t>(size * share), ec);
  return !ec;
}

}  // namespace

std::string Truncated() {
  return Once("truncated.mp4", [](const std::string& p) {
    const std::string whole = Dir() + "/whole-faststart.mp4";
    // faststart moves the index ahead of the data, so the half copy keeps a whole index over half
    // the data.
    return Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25:duration=2 "
                  "-f lavfi -i sine=sample_rate=44100:duration=2 "
                  "-c:v mpeg4 -q:v 3 -c:a aac -movflags +faststart " + Quote(whole)) &&
           CutCopy(whole, p, 0.5);
  });
}

std::string FragmentedCut() {
  return Once("fragmented-cut.mp4", [](const std::string& p) {
    // Fragments of 2 s; the second one's index is whole, its data stops early.
    const std::string whole = Dir() + "/fragmented.mp4";
    if (!Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=6 -f lavfi -i sine=sample_rate=44100:duration=6 "
                "-c:v mpeg4 -q:v 3 -g 50 -c:a aac -movflags frag_keyframe " + Quote(whole)))
      return false;
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t first = bytes.find("mdat");
    const size_t second = first == std::string::npos ? first : bytes.find("mdat", first + 4);
    if (second == std::string::npos) return false;
    // An MP4 box's big-endian size sits in the four bytes before its type tag.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + second - 4);
    const size_t size = (size_t(b[0]) << 24) | (size_t(b[1]) << 16) | (size_t(b[2]) << 8) | b[3];
    // Keeps everything up to the second data box's header plus a tenth of its declared size. With
    // the tag at 10000 and a size of 50000, that writes 9996 + 5000 bytes.
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(second - 4 + size / 10));
    return true;
  });
}

std::string TruncatedMp3() {
  return Once("truncated.mp3", [](const std::string& p) {
    const std::string whole = Dir() + "/whole.mp3";
    return Ffmpeg("-f lavfi -i sine=sample_rate=44100:duration=4 -ac 2 -c:a libmp3lame -b:a 128k " + Quote(whole)) &&
           CutCopy(whole, p, 0.5);
  });
}

std::string Undecodable() {
  return Once("undecodable.mp4", [](const std::string& p) {
    if (!Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -f lavfi -i sine=sample_rate=44100:duration=1 "
                "-c:v mpeg4 -c:a aac -movflags +faststart " + Quote(p)))
      return false;
    std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Searching after the index finds the data box that faststart placed behind it.
    const size_t mdat = bytes.find("mdat", bytes.find("moov"));
    if (mdat == std::string::npos) return false;
    // The tag and the size before it stay, so the container still opens; every payload byte
    // becomes zero.
    std::fill(bytes.begin() + static_cast<long>(mdat) + 4, bytes.end(), '\0');
    f.seekp(0);
    // Written back in place at the same length.
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return f.good();
  });
}

namespace {

// Two seconds of sound with a cover picture, tags in Chinese and English and
// two chapters; codecs names the sound's and the picture's encoders.
bool MakeTagged(const std::string& p, const std::string& codecs) {
  const std::string chapters = Dir() + "/chapters.txt";
  std::ofstream(chapters) << ";FFMETADATA1\n"
                             "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=第一章\n"
                             "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n";
  // The chapter file is the third input, in ffmpeg's metadata format, hence -map_chapters 2. One
  // frame of the second input becomes the attached cover picture.
  return Ffmpeg("-f lavfi -i sine=sample_rate=44100:duration=2 -f lavfi -i testsrc=size=64x48:rate=1:duration=1 -i " +
                Quote(chapters) + " -map 0:a -map 1:v -map_chapters 2 -frames:v 1 -ac 2 " + codecs +
                " -disposition:v attached_pic -metadata 'title=标题 Title' -metadata artist=艺术家 "
                "-metadata album=Album -metadata date=2020 -metadata track=3/12 -metadata genre=Rock "
                "-metadata comment=注释 " + Quote(p));
}

}  // namespace

std::string TaggedMp3() {
  return Once("tagged.mp3", [](const std::string& p) {
    return MakeTagged(p, "-c:a libmp3lame -c:v png -id3v2_version 3");
  });
}

std::string TaggedM4a() {
  return Once("tagged.m4a", [](const std::string& p) { return MakeTagged(p, "-c:a aac -c:v mjpeg"); });
}

std::string TruncatedWav() {
  return Once("truncated.wav", [](const std::string& p) {
    const std::string whole = Dir() + "/whole.wav";
    return Ffmpeg("-f lavfi -i sine=sample_rate=44100:duration=2 -ac 2 " + Quote(whole)) && CutCopy(whole, p, 0.5);
  });
}

std::string Empty() {
  // A zero-byte file with a media extension.
  return Once("empty.mp4", [](const std::string& p) { return std::ofstream(p).good(); });
}

std::string Text() {
  return Once("notes.txt", [](const std::string& p) {
    std::ofstream f(p);
    f << "This is not a media file.\nJust two lines of text.\n";
    return f.good();
  });
}

bool MakePipe(const std::string& path) {
  if (mkfifo(path.c_str(), 0600) != 0) return false;
  // Keeps a writer end available: whenever a reader holds the fifo open, the non-blocking open
  // succeeds, and closing at once gives that reader end-of-file.
  std::thread([path] {
    for (;;) {
      // Without a reader waiting this fails at once (ENXIO); it ends with the pipe.
      const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
      else if (errno == ENOENT) return;
      // Other open errors just retry, every 20 ms.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }).detach();
  return true;
}

std::string Pipe() {
  return Once("pipe.mp4", [](const std::string& p) { return MakePipe(p); });
}

std::string ShortClip() {
  return Once("short.mkv", [](const std::string& p) {
    return Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=0.4 "
                  "-f lavfi -i sine=sample_rate=44100:duration=0.4 "
                  "-ac 2 -c:v mpeg4 -q:v 5 -c:a pcm_s16le " + Quote(p));
  });
}

std::string ShortTone() {
  return Once("short.wav", [](const std::string& p) {
    return Ffmpeg("-f lavfi -i sine=frequency=500:sample_rate=44100:duration=0.4 -ac 2 " + Quote(p));
  });
}

std::string TenBit() {
  return Once("tenbit.mkv", [](const std::string& p) {
    return Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 "
                  "-f lavfi -i sine=sample_rate=44100:duration=1 "
                  "-ac 2 -pix_fmt yuv420p10le -c:v ffv1 -c:a pcm_s16le " + Quote(p));
  });
}

std::string Busy() {
  return Once("busy.mkv", [](const std::string& p) {
    return Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25:duration=3,noise=alls=6:allf=t+u "
                  "-f lavfi -i sine=sample_rate=44100:duration=3 "
                  "-ac 2 -c:v ffv1 -c:a pcm_s16le " + Quote(p));
  });
}

std::string Long(int seconds) {
  // The length is part of the name, so each length is made and cached as its own file.
  const std::string name = "long" + std::to_string(seconds) + ".mkv";
  return Once(name, [seconds](const std::string& p) {
    const std::string d = std::to_string(seconds);
    return Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=" + d +
                  " -f lavfi -i sine=sample_rate=22050:duration=" + d +
                  " -c:v mpeg4 -q:v 8 -c:a pcm_s16le " + Quote(p));
  });
}

// The first stream of that kind, or null if there is none.
const Decoded::Stream* Decoded::Find(const std::string& kind) const {
  for (const Stream& s : streams)
    if (s.kind == kind) return &s;
  return nullptr;
}

namespace {

// The loudest sample of an audio frame, full scale 1.0.
double Peak(const AVFrame* f) {
  const auto fmt = static_cast<AVSampleFormat>(f->format);
  const bool planar = av_sample_fmt_is_planar(fmt);
  const int channels = f->ch_layout.nb_channels;
  const int planes = planar ? channels : 1;
  // Packed formats hold all channels interleaved in one plane, so 2 channels of 1024 samples is
  // 2048 values. Planar formats hold one plane per channel.
  const int perPlane = planar ? f->nb_samples : f->nb_samples * channels;
  double peak = 0;
  for (int p = 0; p < planes; ++p) {
    for (int i = 0; i < perPlane; ++i) {
      double v = 0;
      // Mapping a planar format to its packed form picks the element type for both layouts.
      switch (av_get_packed_sample_fmt(fmt)) {
        // An S16 sample of -32768 gives 1.0.
        case AV_SAMPLE_FMT_S16: v = reinterpret_cast<const int16_t*>(f->extended_data[p])[i] / 32768.0; break;
        case AV_SAMPLE_FMT_S32: v = reinterpret_cast<const int32_t*>(f->extended_data[p])[i] / 2147483648.0; break;
        case AV_SAMPLE_FMT_FLT: v = reinterpret_cast<const float*>(f->extended_data[p])[i]; break;
        case AV_SAMPLE_FMT_DBL: v = reinterpret_cast<const double*>(f->extended_data[p])[i]; break;
        // Any other sample type makes the whole frame report 0.
        default: return 0;
      }
      peak = std::max(peak, std::fabs(v));
    }
  }
  return peak;
}

// The brightest quarter of a YUV picture by its luma plane, -1 for others.
int BrightQuarter(const AVFrame* f) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
  // Only 8-bit luma is summed; RGB formats and pictures under 2x2 give -1.
  if (!d || (d->flags & AV_PIX_FMT_FLAG_RGB) || d->comp[0].depth != 8 || f->width < 2 || f->height < 2) return -1;
  int64_t sum[4] = {};
  for (int y = 0; y < f->height; ++y)
    for (int x = 0; x < f->width; ++x)
      sum[(y >= f->height / 2) * 2 + (x >= f->width / 2)] += f->data[0][y * f->linesize[0] + x];
  // On a tie, max_element returns the lowest-numbered quarter.
  return static_cast<int>(std::max_element(sum, sum + 4) - sum);
}

}  // namespace

Decoded DecodeAll(const std::string& path) {
  Decoded out;
  AVFormatContext* raw = nullptr;
  int ret = avformat_open_input(&raw, av::FileUrl(path).c_str(), nullptr, nullptr);
  if (ret < 0) {
    // On failure, opened stays false and only error is set.
    out.error = av::ErrorText(ret);
    return out;
  }
  av::InputFormatPtr ic(raw);
  if ((ret = avformat_find_stream_info(ic.get(), nullptr)) < 0) {
    out.error = av::ErrorText(ret);
    return out;
  }
  out.opened = true;
  out.format = ic->iformat->name;
  // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry in turn.
  for (const AVDictionaryEntry* e = nullptr; (e = av_dict_get(ic->metadata, "", e, AV_DICT_IGNORE_SUFFIX));)
    out.metadata[e->key] = e->value;
  for (unsigned i = 0; i < ic->nb_chapters; ++i) {
    const AVDictionaryEntry* title = av_dict_get(ic->chapters[i]->metadata, "title", nullptr, 0);
    out.chapters.push_back(title ? title->value : "");
  }
  // A duration or start the container does not know is recorded as 0.
  out.duration = ic->duration == AV_NOPTS_VALUE ? 0 : ic->duration;
  out.start = ic->start_time == AV_NOPTS_VALUE ? 0 : ic->start_time;

  std::vector<av::CodecContextPtr> decoders(ic->nb_streams);
  // Maps a container stream index to its place in out.streams; -1 marks streams that are neither
  // audio nor video.
  std::vector<int> slot(ic->nb_streams, -1);
  std::vector<int64_t> first(ic->nb_streams, AV_NOPTS_VALUE), last(ic->nb_streams, AV_NOPTS_VALUE);
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    const AVStream* st = ic->streams[i];
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    Decoded::Stream s;
    // Attached cover pictures are video streams too; only their disposition tells them apart.
    s.kind = par->codec_type == AVMEDIA_TYPE_AUDIO            ? "audio"
             : st->disposition & AV_DISPOSITION_ATTACHED_PIC ? "picture"
                                                              : "video";
    s.pictureBytes = st->attached_pic.size;
    s.codec = avcodec_get_name(par->codec_id);
    s.width = par->width;
    s.height = par->height;
    // The average rate is preferred and r_frame_rate is the fallback; a zero denominator gives 0.
    const AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
    s.frameRate = rate.den ? av_q2d(rate) : 0;
    const AVRational sar = par->sample_aspect_ratio.num ? par->sample_aspect_ratio : st->sample_aspect_ratio;
    s.sarNum = sar.num;
    // A zero denominator is stored as 1, so callers can divide by sarDen.
    s.sarDen = sar.den ? sar.den : 1;
    s.sampleRate = par->sample_rate;
    s.channels = par->ch_layout.nb_channels;
    s.bitRate = par->bit_rate;
    s.tag = par->codec_tag;
    if (s.kind == "video" && par->format >= 0)
      s.pixelFormat = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format));
    if (const char* profile = avcodec_profile_name(par->codec_id, par->profile)) s.profile = profile;
    if (const AVDictionaryEntry* lang = av_dict_get(st->metadata, "language", nullptr, 0)) s.language = lang->value;
    if (const AVDictionaryEntry* title = av_dict_get(st->metadata, "title", nullptr, 0)) s.title = title->value;
    for (const AVDictionaryEntry* e = nullptr; (e = av_dict_get(st->metadata, "", e, AV_DICT_IGNORE_SUFFIX));)
      s.tags[e->key] = e->value;
    // The stream is listed before its decoder is opened, so one without a usable decoder still
    // shows, with its bytes but zero frames.
    slot[i] = static_cast<int>(out.streams.size());
    out.streams.push_back(s);
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) continue;
    av::CodecContextPtr c(avcodec_alloc_context3(codec));
    if (avcodec_parameters_to_context(c.get(), par) < 0) continue;
    c->pkt_timebase = st->time_base;
    if (avcodec_open2(c.get(), codec, nullptr) < 0) continue;
    decoders[i] = std::move(c);
  }

  av::PacketPtr pkt = av::MakePacket();
  av::FramePtr frame = av::MakeFrame();
  auto drain = [&](unsigned i) {
    AVCodecContext* c = decoders[i].get();
    Decoded::Stream& s = out.streams[slot[i]];
    const AVRational tb = ic->streams[i]->time_base;
    // Pulls every frame the decoder has ready, reusing one frame object, which is unreferenced
    // after each.
    while (avcodec_receive_frame(c, frame.get()) >= 0) {
      ++s.frames;
      if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
        // A timestamp at or below the previous one counts as out of order.
        if (last[i] != AV_NOPTS_VALUE && frame->best_effort_timestamp <= last[i]) ++s.nonMonotonic;
        last[i] = frame->best_effort_timestamp;
      }
      if (s.kind == "audio") s.peak = std::max(s.peak, Peak(frame.get()));
      if (s.kind == "video" && s.frames == 1) s.brightQuarter = BrightQuarter(frame.get());
      const int64_t ts = frame->best_effort_timestamp;
      if (ts != AV_NOPTS_VALUE) {
        if (first[i] == AV_NOPTS_VALUE) first[i] = ts;
        // The end is measured from the stream's first timestamp plus this frame's length. For
        // example, 1024 audio samples at 44100 Hz add 23219 µs.
        int64_t end = av::ToMicros(ts - first[i], tb);
        if (s.kind == "audio" && frame->sample_rate > 0)
          end += int64_t(frame->nb_samples) * AV_TIME_BASE / frame->sample_rate;
        else if (frame->pkt_duration > 0)
          end += av::ToMicros(frame->pkt_duration, tb);
        s.lastEnd = std::max(s.lastEnd, end);
      }
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(ic.get(), pkt.get()) >= 0) {
    const unsigned i = pkt->stream_index;
    // Bytes are counted for every listed stream, decodable or not.
    if (i < slot.size() && slot[i] >= 0) out.streams[slot[i]].bytes += pkt->size;
    if (i < decoders.size() && decoders[i]) {
      // A rejected packet is counted as an error, and the frames already queued are still drained.
      if (avcodec_send_packet(decoders[i].get(), pkt.get()) < 0) ++out.streams[slot[i]].errors;
      drain(i);
    }
    av_packet_unref(pkt.get());
  }
  for (unsigned i = 0; i < decoders.size(); ++i) {
    if (!decoders[i]) continue;
    // A null packet flushes the decoder, so frames it still holds are counted too.
    avcodec_send_packet(decoders[i].get(), nullptr);
    drain(i);
  }
  return out;
}

}  // namespace testmedia
