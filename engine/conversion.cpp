#include "engine/conversion.h"

#include <algorithm>
#include <cinttypes>
#include <map>
#include <memory>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/intreadwrite.h>
#include <libavutil/pixdesc.h>
}

#include "engine/decode.h"
#include "engine/demux.h"
#include "engine/encode.h"
#include "engine/encoder_limits.h"
#include "engine/filter_graph.h"
#include "engine/logger.h"
#include "engine/messages.h"
#include "engine/metadata.h"
#include "engine/mux.h"
#include "engine/orientation.h"
#include "engine/preview.h"
#include "engine/progress.h"

namespace {

using Clock = std::chrono::steady_clock;

// Packets that may wait for a stream whose decoder has not yet told its
// format before that stream is given up.
constexpr size_t kMaxQueuedPackets = 4096;
// Damaged packets reported one by one before the count is only summed up.
constexpr int kDecodeErrorsLogged = 3;

std::string TimeText(int64_t us) {
  const int64_t s = std::max<int64_t>(us, 0) / 1000000;
  char buf[32];
  snprintf(buf, sizeof buf, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, s / 3600, s / 60 % 60, s % 60);
  return buf;
}

std::string RateText(AVRational r) {
  return r.den == 1 ? std::to_string(r.num) : std::to_string(r.num) + "/" + std::to_string(r.den);
}

// One stream of the output and the stages that make it.
struct Pipe {
  AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
  const char* kind = "";
  AVStream* stream = nullptr;  // the input stream
  int slot = -1;               // the muxer's slot
  bool copy = false;           // packets are copied, not converted
  TDecoder decoder;
  TFilterGraph graph;
  TEncoder encoder;
  AVRational rate{0, 1};       // video: output frame rate
  bool constantRate = true;    // video: the fps filter makes the rate
  TVideoInput video;           // what the graph was set up for
  TAudioInput audio;
  bool dropped = false;        // given up: never delivered a frame in time
  bool inputClosed = false;    // the graph wants no more frames
  bool readDone = false;       // the input is read past the part to convert
  int64_t nextPts = AV_NOPTS_VALUE;  // decoded frames without time stamps follow on
  int64_t lastPts = INT64_MIN;       // to the encoder: video the last picture's time, audio the samples' end
  int64_t inputEndUs = 0;      // end of the last decoded frame, output time
  int decodeErrors = 0;
  int64_t encoded = 0;         // frames given to the encoder

  ~Pipe() { av_channel_layout_uninit(&audio.layout); }
};

class Conversion {
 public:
  Conversion(const TTask& task, const TOutputPlan& plan, const TConversionHost& host)
      : task_(task), plan_(plan), host_(host), control_(*host.control) {}

  TConversionResult Run() {
    const bool ok = control_.WaitWhilePaused() && Open() && ReadAll() && Drain() && Finish();
    TConversionResult result;
    if (ok) {
      result.outcome = TOutcome::Finished;
    } else if (control_.Stopped()) {  // a read or a write broken off by the stop is no failure
      result.outcome = TOutcome::Stopped;
    } else {
      result.outcome = TOutcome::Failed;
      result.message = error_.empty() ? "The conversion failed" : error_;
    }
    if (meter_) host_.progress(meter_->Final(Clock::now(), muxer_.BytesWritten()));
    muxer_.Discard();
    return result;
  }

 private:
  bool Fail(std::string text) {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }
  bool FailAv(const std::string& what, int err) { return Fail(what + ": " + av::ErrorText(err)); }
  void Note(TLogLevel level, const std::string& text) {
    EngineLog(level, "Task " + std::to_string(host_.taskIndex) + ": " + text);
  }

  // --- setting up ---------------------------------------------------------

  bool Open() {
    if (SameFile(task_.inputPath, plan_.path))
      return Fail("The output file is the input file itself: \"" + plan_.path + "\"");
    if (!demux_.Open(task_, control_, &error_)) return false;
    if (demux_.DurationUs() > 0 && demux_.SkipUs() >= demux_.DurationUs())
      return Fail("The start offset " + TimeText(demux_.SkipUs()) + " lies beyond the end of the input (" +
                  TimeText(demux_.DurationUs()) + ")");
    if (!muxer_.Create(plan_, control_, &error_)) return false;
    Note(TLogLevel::llInfo, "converting \"" + task_.inputPath + "\" to \"" + plan_.path + "\"");
    for (const std::string& note : plan_.notes) Note(TLogLevel::llWarning, note);

    if (demux_.VideoStream() >= 0) AddPipe(AVMEDIA_TYPE_VIDEO, demux_.VideoStream());
    if (demux_.AudioStream() >= 0) AddPipe(AVMEDIA_TYPE_AUDIO, demux_.AudioStream());
    if (demux_.SubtitleStream() >= 0) AddSubtitles(demux_.SubtitleStream());
    const auto audio = byStream_.find(demux_.AudioStream());
    keep::KeepFromInput(demux_, muxer_, plan_, audio != byStream_.end() ? audio->second->slot : -1,
                        [this](const std::string& text) { Note(TLogLevel::llInfo, text); });
    for (auto& p : pipes_) {
      if (p->copy) continue;
      if (!p->decoder.Open(p->stream, host_.codecThreads, &error_)) return false;
      p->graph.SetThreads(host_.codecThreads);
      if (!ConfigureFromDecoder(*p)) return false;
    }

    const int64_t remaining = ExpectedUs();
    const int64_t total = plan_.length > 0 ? (remaining > 0 ? std::min(plan_.length, remaining) : plan_.length)
                                           : remaining;
    meter_ = std::make_unique<TProgressMeter>(host_.taskIndex, total, Clock::now());
    return MaybeWriteHeader();
  }

  void AddPipe(AVMediaType type, int index) {
    auto p = std::make_unique<Pipe>();
    p->type = type;
    p->kind = type == AVMEDIA_TYPE_VIDEO ? "video" : "audio";
    p->stream = demux_.Stream(index);
    p->slot = muxer_.Declare(p->stream);
    byStream_[index] = p.get();
    pipes_.push_back(std::move(p));
  }

  void AddSubtitles(int index) {
    const AVStream* st = demux_.Stream(index);
    if (avformat_query_codec(plan_.format, st->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
      Note(TLogLevel::llInfo, std::string("subtitles (") + avcodec_get_name(st->codecpar->codec_id) +
                                  ") left out: the " + plan_.format->name + " format cannot hold them");
      return;
    }
    AddPipe(AVMEDIA_TYPE_SUBTITLE, index);
    Pipe& p = *pipes_.back();
    p.kind = "subtitle";
    p.copy = true;
    muxer_.FillCopy(p.slot, st, plan_.subtitleLanguage);
  }

  // Length of the input part to convert as its streams tell it (0 unknown).
  int64_t ExpectedUs() const {
    int64_t streams = 0;
    for (const auto& p : pipes_) {
      if (p->copy) continue;
      if (p->stream->duration == AV_NOPTS_VALUE) return demux_.RemainingUs();
      streams = std::max(streams, av::ToMicros(p->stream->duration, p->stream->time_base));
    }
    const int64_t remaining = demux_.RemainingUs();
    return streams > 0 && remaining > 0 ? std::min(streams, remaining) : remaining;
  }

  int64_t TrimStart() const { return demux_.TrimStartUs(); }

  // The graph is set up from what the decoder announces when it announces
  // enough; otherwise from the first decoded frame.
  bool ConfigureFromDecoder(Pipe& p) {
    const AVCodecContext* d = p.decoder.Context();
    if (p.type == AVMEDIA_TYPE_VIDEO) {
      if (d->width <= 0 || d->height <= 0 || d->pix_fmt == AV_PIX_FMT_NONE) return true;
      TVideoInput in{d->width, d->height, d->pix_fmt, d->sample_aspect_ratio, p.stream->time_base};
      return ConfigureVideo(p, in);
    }
    if (d->sample_rate <= 0 || d->ch_layout.nb_channels <= 0 || d->sample_fmt == AV_SAMPLE_FMT_NONE) return true;
    TAudioInput in;
    in.sampleRate = d->sample_rate;
    in.format = d->sample_fmt;
    in.layout = UsableLayout(d->ch_layout);
    in.timeBase = p.stream->time_base;
    const bool ok = ConfigureAudio(p, in);
    av_channel_layout_uninit(&in.layout);
    return ok;
  }

  // Frames before the start offset and after the length are cut off exactly.
  void SetTrim(int64_t& start, int64_t& end) const {
    if (demux_.SkipUs() > 0 || plan_.length > 0) start = TrimStart();
    if (plan_.length > 0) end = TrimStart() + plan_.length;
  }

  bool ConfigureVideo(Pipe& p, const TVideoInput& in) {
    const TVideoPlan& v = plan_.video;
    TVideoChain c;
    SetTrim(c.trimStartUs, c.trimEndUs);
    c.orientation = OrientationFilters(StreamOrientation(p.stream));
    c.cropTop = v.cropTop;
    c.cropBottom = v.cropBottom;
    c.cropLeft = v.cropLeft;
    c.cropRight = v.cropRight;
    c.userFilters = v.filters;
    if (p.encoder.IsOpen()) {  // the input changed on the way: keep the output as it is
      const AVCodecContext* e = p.encoder.Context();
      c.width = e->width;
      c.height = e->height;
      c.formats = {e->pix_fmt};
    } else {
      p.rate = v.frameRate;
      if (!p.rate.num) {
        const AVRational source = demux_.FrameRate(p.stream->index);
        p.rate = limits::NearestFrameRate(v.codec, source.num ? source : AVRational{25, 1});
        if (source.num && av_cmp_q(limits::NormalizeRate(source), p.rate))
          Note(TLogLevel::llWarning, "frame rate " + RateText(source) + " of the input is not possible for " +
                                         v.codec->name + ", using " + RateText(p.rate));
      }
      p.constantRate = v.syncMethod != 0 && v.syncMethod != 2;
      c.formats = limits::PixelFormats(v.codec);
      const AVPixelFormat target = c.formats.empty() ? in.format : c.formats.front();
      c.alignment = limits::SizeAlignment(v.codec, target);
      limits::MaxPictureSize(v.codec, &c.maxWidth, &c.maxHeight);
      if (v.width > 0) {
        c.width = limits::AlignDown(v.width, c.alignment);
        c.height = limits::AlignDown(v.height, c.alignment);
        limits::FitInside(&c.width, &c.height, c.maxWidth, c.maxHeight, c.alignment);
        if (c.width != v.width || c.height != v.height)
          Note(TLogLevel::llWarning, "picture size " + std::to_string(v.width) + "x" + std::to_string(v.height) +
                                         " changed to " + std::to_string(c.width) + "x" +
                                         std::to_string(c.height) + " for " + v.codec->name);
      }
    }
    if (p.constantRate) c.frameRate = p.rate;
    if (!DrainGraph(p)) return false;
    if (!p.graph.ConfigureVideo(in, c, &error_)) return false;
    p.video = in;
    return true;
  }

  bool ConfigureAudio(Pipe& p, const TAudioInput& in) {
    const TAudioPlan& a = plan_.audio;
    TAudioChain c;
    SetTrim(c.trimStartUs, c.trimEndUs);
    c.volume = a.volume;
    c.async = a.syncMethod > 0 ? a.syncMethod : 1;
    if (p.encoder.IsOpen()) {
      const AVCodecContext* e = p.encoder.Context();
      c.sampleRate = e->sample_rate;
      av_channel_layout_copy(&c.layout, &e->ch_layout);
      c.formats = {e->sample_fmt};
    } else {
      c.sampleRate =
          a.sampleRate ? a.sampleRate : limits::NearestSampleRate(a.codec, std::max(in.sampleRate, a.minSampleRate));
      if (!a.sampleRate && c.sampleRate != in.sampleRate)
        Note(TLogLevel::llWarning, "sample rate " + std::to_string(in.sampleRate) + " Hz of the input is not possible for " +
                                       a.codec->name + ", using " + std::to_string(c.sampleRate) + " Hz");
      const int wanted = a.channels ? a.channels : std::max(in.layout.nb_channels, a.minChannels);
      c.layout = limits::ChannelLayoutFor(a.codec, wanted);
      if (const AVSampleFormat* f = a.codec->sample_fmts)
        for (; *f != AV_SAMPLE_FMT_NONE; ++f) c.formats.push_back(*f);
    }
    bool ok = DrainGraph(p) && p.graph.ConfigureAudio(in, c, &error_);
    av_channel_layout_uninit(&c.layout);
    if (!ok) return false;
    av_channel_layout_uninit(&p.audio.layout);
    p.audio = in;
    p.audio.layout = {};
    av_channel_layout_copy(&p.audio.layout, &in.layout);
    return true;
  }

  bool OpenEncoder(Pipe& p) {
    const bool globalHeader = muxer_.NeedsGlobalHeader();
    if (p.type == AVMEDIA_TYPE_VIDEO) {
      if (!p.encoder.OpenVideo(plan_.video, p.graph, p.rate, host_.codecThreads, globalHeader, &error_))
        return false;
      const AVCodecContext* e = p.encoder.Context();
      Note(TLogLevel::llInfo, std::string("video ") + e->codec->name + " " + std::to_string(e->width) + "x" +
                                  std::to_string(e->height) + " " + av_get_pix_fmt_name(e->pix_fmt) + " " +
                                  RateText(p.rate) + " fps" +
                                  (e->bit_rate > 0 ? " " + std::to_string(e->bit_rate / 1000) + " kbps" : ""));
      muxer_.Fill(p.slot, e, plan_.video.language);
    } else {
      std::string note;
      if (!p.encoder.OpenAudio(plan_.audio, p.graph, host_.codecThreads, globalHeader, &error_, &note))
        return false;
      if (!note.empty()) Note(TLogLevel::llWarning, note);
      const AVCodecContext* e = p.encoder.Context();
      char layout[64] = "";
      av_channel_layout_describe(&e->ch_layout, layout, sizeof layout);
      Note(TLogLevel::llInfo, std::string("audio ") + e->codec->name + " " + std::to_string(e->sample_rate) +
                                  " Hz " + layout +
                                  (e->bit_rate > 0 ? " " + std::to_string(e->bit_rate / 1000) + " kbps" : ""));
      muxer_.Fill(p.slot, e, plan_.audio.language);
    }
    return MaybeWriteHeader();
  }

  bool MaybeWriteHeader() {
    if (muxer_.HeaderWritten()) return true;
    if (muxer_.Queued() > kMaxQueuedPackets) GiveUpWaitingStreams();
    if (!muxer_.AllSettled()) return true;
    return Hold() && muxer_.WriteHeader(&error_);
  }

  // Nothing is written and nothing finishes while the batch is paused: every
  // write waits here. False once stopped.
  bool Hold() {
    Clock::duration pausedFor{};
    const bool go = control_.WaitWhilePaused(&pausedFor);
    if (meter_) meter_->Paused(pausedFor);
    return go;
  }

  void GiveUpWaitingStreams() {
    for (auto& p : pipes_) {
      if (p->copy || p->encoder.IsOpen() || p->dropped) continue;
      Note(TLogLevel::llWarning, std::string("the ") + p->kind + " stream delivered nothing in time; left out");
      p->dropped = true;
      muxer_.Drop(p->slot);
    }
  }

  // --- the loop ------------------------------------------------------------

  bool ReadAll() {
    av::PacketPtr pkt = av::MakePacket();
    for (;;) {
      if (!Hold()) return false;
      const int ret = demux_.Read(pkt.get());
      for (const std::string& note : demux_.TakeNotes()) Note(TLogLevel::llWarning, note);
      if (ret == AVERROR(EAGAIN)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      if (ret == AVERROR_EOF) {
        readToEnd_ = true;
        return true;
      }
      if (control_.Stopped()) return false;
      if (ret < 0) return FailAv("Error reading the input file", ret);
      const bool ok = Route(pkt.get());
      av_packet_unref(pkt.get());
      if (!ok) return false;
      if (AllReadDone()) return true;
      ReportIfDue();
    }
  }

  bool AllReadDone() const {
    for (const auto& p : pipes_)
      if (!p->readDone && !p->dropped) return false;
    return !pipes_.empty();
  }

  bool Route(AVPacket* pkt) {
    auto it = byStream_.find(pkt->stream_index);
    if (it == byStream_.end()) return true;
    Pipe& p = *it->second;
    if (p.readDone || p.dropped) return true;
    if (plan_.length > 0) {
      const int64_t ts = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
      // A second's grace: frames are reordered and trimmed exactly later.
      if (ts != AV_NOPTS_VALUE &&
          av::ToMicros(ts, p.stream->time_base) - demux_.ZeroUs() > TrimStart() + plan_.length + 1000000) {
        p.readDone = true;
        return true;
      }
    }
    if (p.copy) return CopyPacket(p, pkt);
    return Decode(p, pkt);
  }

  bool CopyPacket(Pipe& p, AVPacket* pkt) {
    const int64_t zero = av::FromMicros(demux_.ZeroUs(), p.stream->time_base);
    if (pkt->pts != AV_NOPTS_VALUE) pkt->pts -= zero;
    if (pkt->dts != AV_NOPTS_VALUE) pkt->dts -= zero;
    const int64_t at = pkt->pts != AV_NOPTS_VALUE ? av::ToMicros(pkt->pts, p.stream->time_base) : 0;
    if (at < TrimStart() || (plan_.length > 0 && at > TrimStart() + plan_.length)) return true;
    return WritePacket(p, pkt, p.stream->time_base) >= 0;
  }

  // Sends a packet (nullptr: the end) and handles every frame it gives.
  bool Decode(Pipe& p, const AVPacket* pkt) {
    for (;;) {
      int ret = p.decoder.Send(pkt);
      const bool again = ret == AVERROR(EAGAIN);
      if (ret < 0 && !again && ret != AVERROR_EOF) CountDamage(p, ret);
      int received = 0;
      for (;;) {
        ret = p.decoder.Receive(frame_.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) break;
        if (ret < 0) {
          CountDamage(p, ret);
          if (ret == AVERROR(ENOMEM)) return FailAv("Decoding failed", ret);
          if (++received > 1000) break;  // a decoder stuck on errors
          continue;
        }
        ++received;
        if (!Decoded(p, frame_.get())) return false;
      }
      // Full, yet giving nothing back: the packet cannot go in.
      if (!again || received == 0) return true;
    }
  }

  void CountDamage(Pipe& p, int err) {
    if (++p.decodeErrors <= kDecodeErrorsLogged)
      Note(TLogLevel::llWarning, std::string("damaged data in the ") + p.kind + " stream: " + av::ErrorText(err));
  }

  bool Decoded(Pipe& p, AVFrame* f) {
    if (p.dropped) {
      av_frame_unref(f);
      return true;
    }
    const AVRational tb = p.stream->time_base;
    int64_t ts = f->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = p.nextPts != AV_NOPTS_VALUE ? p.nextPts : av::FromMicros(demux_.ZeroUs(), tb);
    int64_t duration = f->pkt_duration;
    if (p.type == AVMEDIA_TYPE_AUDIO && f->sample_rate > 0)
      duration = av_rescale_q(f->nb_samples, AVRational{1, f->sample_rate}, tb);
    else if (duration <= 0 && p.rate.num > 0)
      duration = av_rescale_q(1, av_inv_q(p.rate), tb);
    p.nextPts = ts + std::max<int64_t>(duration, 0);
    f->pts = ts - av::FromMicros(demux_.ZeroUs(), tb);
    p.inputEndUs = std::max(p.inputEndUs, av::ToMicros(f->pts + std::max<int64_t>(duration, 0), tb));

    if (p.type == AVMEDIA_TYPE_VIDEO) {
      const TVideoInput in{f->width, f->height, static_cast<AVPixelFormat>(f->format), f->sample_aspect_ratio, tb};
      const bool changed = !p.graph.Configured() || in.width != p.video.width || in.height != p.video.height ||
                           in.format != p.video.format;
      if (changed && !ConfigureVideo(p, in)) return false;
    } else {
      AVChannelLayout layout = UsableLayout(f->ch_layout);
      av_channel_layout_uninit(&f->ch_layout);
      f->ch_layout = layout;
      const bool changed = !p.graph.Configured() || f->sample_rate != p.audio.sampleRate ||
                           f->format != p.audio.format ||
                           av_channel_layout_compare(&f->ch_layout, &p.audio.layout) != 0;
      if (changed) {
        TAudioInput in;
        in.sampleRate = f->sample_rate;
        in.format = static_cast<AVSampleFormat>(f->format);
        in.layout = f->ch_layout;  // borrowed for the call
        in.timeBase = tb;
        if (!ConfigureAudio(p, in)) return false;
      }
    }
    if (p.inputClosed) {
      av_frame_unref(f);
      return true;
    }
    const int ret = p.graph.Push(f);
    av_frame_unref(f);
    if (ret == AVERROR_EOF) {
      p.inputClosed = true;
      p.readDone = true;
    } else if (ret < 0) {
      return FailAv(std::string("Filtering the ") + p.kind + " failed", ret);
    }
    return Pull(p);
  }

  // Hands the graph's end to its filters and encodes what comes out: before
  // the graph is set up anew, and at the end of the input.
  bool DrainGraph(Pipe& p) {
    if (!p.graph.Configured()) return true;
    if (!p.inputClosed) {
      const int64_t end =
          p.nextPts == AV_NOPTS_VALUE ? 0 : p.nextPts - av::FromMicros(demux_.ZeroUs(), p.stream->time_base);
      const int ret = p.graph.Close(end);
      if (ret < 0 && ret != AVERROR_EOF) return FailAv(std::string("Filtering the ") + p.kind + " failed", ret);
    }
    const bool ok = Pull(p);
    p.graph.Reset();
    p.inputClosed = false;
    return ok;
  }

  bool Pull(Pipe& p) {
    for (;;) {
      const int ret = p.graph.Pull(filtered_.get());
      if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
      if (ret < 0) return FailAv(std::string("Filtering the ") + p.kind + " failed", ret);
      const bool ok = Encode(p, filtered_.get());
      av_frame_unref(filtered_.get());
      if (!ok) return false;
    }
  }

  bool Encode(Pipe& p, AVFrame* f) {
    if (!p.encoder.IsOpen() && !OpenEncoder(p)) return false;
    const AVCodecContext* e = p.encoder.Context();
    const AVRational from = p.graph.TimeBase();
    int64_t endUs;
    if (p.type == AVMEDIA_TYPE_VIDEO) {
      f->pts = av_rescale_q_rnd(f->pts, from, e->time_base,
                                static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
      if (f->pts <= p.lastPts) return true;  // two pictures on one tick: keep the first
      p.lastPts = f->pts;
      f->pict_type = AV_PICTURE_TYPE_NONE;
      endUs = av::ToMicros(f->pts + 1, e->time_base);
      meter_->VideoFrame();
      OfferPreview(f);
    } else {
      const AVRational samples{1, e->sample_rate};
      f->pts = f->pts == AV_NOPTS_VALUE ? std::max<int64_t>(p.lastPts, 0) : av_rescale_q(f->pts, from, samples);
      p.lastPts = f->pts + f->nb_samples;
      endUs = av::ToMicros(p.lastPts, samples);
    }
    meter_->OutputTime(endUs - TrimStart());
    ++p.encoded;
    const int ret = p.encoder.Encode(f, [&](AVPacket* pkt) { return WritePacket(p, pkt, e->time_base); });
    if (ret < 0) return error_.empty() ? FailAv(std::string("Encoding the ") + p.kind + " failed", ret) : false;
    return true;
  }

  void OfferPreview(const AVFrame* f) {
    if (!host_.previewWanted || !host_.previewWanted()) return;
    const auto now = Clock::now();
    if (!preview_.Due(now)) return;
    TPreviewFrame picture;
    if (preview_.Grab(f, host_.taskIndex, &picture, now)) host_.preview(std::move(picture));
  }

  int WritePacket(Pipe& p, AVPacket* pkt, AVRational tb) {
    if (!Hold()) return AVERROR_EXIT;
    if (p.type == AVMEDIA_TYPE_VIDEO && plan_.video.maxPacketBytes > 0 && pkt->size > plan_.video.maxPacketBytes) {
      Fail("A picture came out at " + std::to_string(pkt->size) + " bytes, more than the " + plan_.format->name +
           " format can hold (" + std::to_string(plan_.video.maxPacketBytes) +
           "): choose a smaller picture size or a lower bit rate");
      return AVERROR(EINVAL);
    }
    if (p.type == AVMEDIA_TYPE_VIDEO) {
      size_t size = 0;
      if (const uint8_t* q = av_packet_get_side_data(pkt, AV_PKT_DATA_QUALITY_STATS, &size); q && size >= 4)
        meter_->Quality(static_cast<float>(AV_RL32(q)) / FF_QP2LAMBDA);
    }
    const int ret = muxer_.Write(p.slot, pkt, tb, &error_);
    if (ret >= 0 && !muxer_.HeaderWritten() && muxer_.Queued() > kMaxQueuedPackets && !MaybeWriteHeader())
      return AVERROR_EXTERNAL;
    return ret;
  }

  void ReportIfDue() {
    const auto now = Clock::now();
    if (meter_->Due(now, host_.progressIntervalMs())) host_.progress(meter_->Report(now, muxer_.BytesWritten()));
  }

  // --- the end -------------------------------------------------------------

  bool Drain() {
    for (auto& p : pipes_)
      if (!p->copy && !p->dropped && !Decode(*p, nullptr)) return false;
    for (auto& p : pipes_)
      if (!p->copy && !p->dropped && !DrainGraph(*p)) return false;
    if (control_.Stopped()) return false;
    if (!muxer_.HeaderWritten()) {
      GiveUpWaitingStreams();
      if (!MaybeWriteHeader()) return false;
    }
    for (auto& p : pipes_) {
      if (!p->encoder.IsOpen()) continue;
      const AVRational tb = p->encoder.Context()->time_base;
      const int ret = p->encoder.Flush([&](AVPacket* pkt) { return WritePacket(*p, pkt, tb); });
      if (ret < 0) return error_.empty() ? FailAv(std::string("Encoding the ") + p->kind + " failed", ret) : false;
    }
    return !control_.Stopped();
  }

  bool Finish() {
    int64_t encoded = 0, reached = demux_.ReachedUs();
    for (const auto& p : pipes_) {
      encoded += p->encoded;
      if (!p->copy) reached = std::max(reached, p->inputEndUs - TrimStart());
    }
    if (encoded == 0) return Fail("Nothing was converted: no picture or sound could be decoded from the input");
    // A file whose data (of any stream) stops well before the length its
    // container announces is converted as far as it goes, as other players
    // and converters do; the log says so. A stream shorter than the others
    // is no such thing.
    if (readToEnd_ && plan_.length <= 0 && !demux_.DurationEstimated()) {
      const int64_t expected = demux_.RemainingUs();
      if (expected > 0 && expected - reached > std::max<int64_t>(500000, expected * 3 / 100))
        Note(TLogLevel::llWarning, "the input ended at " + TimeText(reached) + " of the " + TimeText(expected) +
                                       " its header announces: converted what it holds");
    }
    for (const auto& p : pipes_)
      if (p->decodeErrors > kDecodeErrorsLogged)
        Note(TLogLevel::llWarning, std::to_string(p->decodeErrors) + " damaged packets in the " + p->kind + " stream");
    if (!Hold() || !muxer_.Finish(&error_)) return false;
    if (!Hold()) return false;
    if (!muxer_.Commit(&error_)) return false;
    Note(TLogLevel::llInfo, "finished");
    return true;
  }

  const TTask& task_;
  const TOutputPlan& plan_;
  const TConversionHost& host_;
  TRunControl& control_;
  TDemuxer demux_;
  TMuxer muxer_;
  std::vector<std::unique_ptr<Pipe>> pipes_;
  std::map<int, Pipe*> byStream_;
  std::unique_ptr<TProgressMeter> meter_;
  TPreviewGrabber preview_;
  av::FramePtr frame_ = av::MakeFrame();
  av::FramePtr filtered_ = av::MakeFrame();
  bool readToEnd_ = false;
  std::string error_;
};

}  // namespace

TConversionResult RunConversion(const TTask& task, const TConversionHost& host) {
  if (!task.hasOutput) return {TOutcome::Failed, msg::kNoOutputFile};
  Conversion conversion(task, task.plan, host);
  return conversion.Run();
}

TConversionResult RunConversion(const TTask& task, const std::string& outputPath, const TConversionHost& host) {
  if (!task.hasOutput) return {TOutcome::Failed, msg::kNoOutputFile};
  TOutputPlan plan = task.plan;
  plan.path = outputPath;
  Conversion conversion(task, plan, host);
  return conversion.Run();
}
