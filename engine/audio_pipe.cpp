/*
 * TAudioPipe fills in the audio steps of TTranscodePipe. It describes the decoder's or a frame's
 * rate, format and layout as a TAudioInput, and it sets up the filter graph through Configure. It
 * also opens the encoder, registers its stream with the output, and stamps frames in sample units.
 * Configure records in audio_ what the graph was built for, and FollowFormat compares each frame
 * with that, rebuilding only when something differs. Before the encoder opens, ChooseFormat picks
 * the output; after that, the encoder's settings are reused.
 */
#include "engine/audio_pipe.h"

#include <algorithm>

#include "engine/encoder_limits.h"
#include "engine/mux.h"
#include "engine/output_plan.h"

bool TAudioPipe::ConfigureFromDecoder() {
  const AVCodecContext* d = decoder_.Context();
  // With no rate, channels or format, nothing is set up yet; the first frame finds the graph
  // unconfigured and configures it in FollowFormat.
  if (d->sample_rate <= 0 || d->ch_layout.nb_channels <= 0 || d->sample_fmt == AV_SAMPLE_FMT_NONE) return true;
  TAudioInput in;
  in.sampleRate = d->sample_rate;
  in.format = d->sample_fmt;
  in.layout = UsableLayout(d->ch_layout);
  in.timeBase = stream_->time_base;
  const bool ok = Configure(in);
  // Configure keeps its own copy, so the layout made by UsableLayout is freed here.
  av_channel_layout_uninit(&in.layout);
  return ok;
}

int64_t TAudioPipe::FrameDuration(const AVFrame* f, AVRational tb) const {
  // From the sample count when the rate is known: 1024 samples at 48000 Hz, in a 1/48000 time
  // base, give 1024.
  if (f->sample_rate > 0) return av_rescale_q(f->nb_samples, AVRational{1, f->sample_rate}, tb);
  return f->pkt_duration;
}

bool TAudioPipe::FollowFormat(AVFrame* f) {
  AVChannelLayout layout = UsableLayout(f->ch_layout);
  // The frame's old layout is freed before the usable one takes its place, and the frame owns the
  // new one.
  av_channel_layout_uninit(&f->ch_layout);
  f->ch_layout = layout;
  const bool changed = !graph_.Configured() || f->sample_rate != audio_.sampleRate || f->format != audio_.format ||
                       av_channel_layout_compare(&f->ch_layout, &audio_.layout) != 0;
  if (!changed) return true;
  TAudioInput in;
  in.sampleRate = f->sample_rate;
  in.format = static_cast<AVSampleFormat>(f->format);
  // Configure copies the layout into audio_ only on success, so the frame keeps ownership.
  in.layout = f->ch_layout;  // borrowed for the call
  in.timeBase = stream_->time_base;
  return Configure(in);
}

bool TAudioPipe::Configure(const TAudioInput& in) {
  const TAudioPlan& a = host_.Plan().audio;
  TAudioChain c;
  SetTrim(c.trimStartUs, c.trimEndUs);
  c.volume = a.volume;
  // A sync method of zero or below becomes 1.
  c.async = a.syncMethod > 0 ? a.syncMethod : 1;
  if (encoder_.IsOpen()) {  // the input changed on the way: keep the output as it is
    const AVCodecContext* e = encoder_.Context();
    c.sampleRate = e->sample_rate;
    av_channel_layout_copy(&c.layout, &e->ch_layout);
    c.formats = {e->sample_fmt};
  } else {
    ChooseFormat(in, &c);
  }
  // The old graph is drained first, and a failure there skips the reconfiguration; c.layout is
  // freed on both paths.
  const bool ok = DrainGraph() && graph_.ConfigureAudio(in, c, host_.Error());
  av_channel_layout_uninit(&c.layout);
  if (!ok) return false;
  av_channel_layout_uninit(&audio_.layout);
  audio_ = in;
  // The struct copy shares in's layout; clearing it and then copying gives audio_ a layout of its
  // own.
  audio_.layout = {};
  av_channel_layout_copy(&audio_.layout, &in.layout);
  return true;
}

void TAudioPipe::ChooseFormat(const TAudioInput& in, TAudioChain* c) const {
  const TAudioPlan& a = host_.Plan().audio;
  // A fixed rate in the plan wins. Otherwise the codec's nearest rate to the larger of the input
  // rate and the minimum is used: an input of 22050 with a minimum of 32000 looks near 32000.
  c->sampleRate =
      a.sampleRate ? a.sampleRate : limits::NearestSampleRate(a.codec, std::max(in.sampleRate, a.minSampleRate));
  if (!a.sampleRate && c->sampleRate != in.sampleRate)
    host_.Note(TLogLevel::llWarning, "sample rate " + std::to_string(in.sampleRate) +
                                         " Hz of the input is not possible for " + a.codec->name + ", using " +
                                         std::to_string(c->sampleRate) + " Hz");
  // Channels follow the same rule: a fixed count, or else at least minChannels.
  const int wanted = a.channels ? a.channels : std::max(in.layout.nb_channels, a.minChannels);
  c->layout = limits::ChannelLayoutFor(a.codec, wanted);
  // The codec's list ends with AV_SAMPLE_FMT_NONE; a codec without a list leaves formats empty.
  if (const AVSampleFormat* f = a.codec->sample_fmts)
    for (; *f != AV_SAMPLE_FMT_NONE; ++f) c->formats.push_back(*f);
}

bool TAudioPipe::OpenEncoder() {
  const TAudioPlan& a = host_.Plan().audio;
  std::string note;
  if (!encoder_.OpenAudio(a, graph_, host_.Engine().codecThreads, host_.Output().NeedsGlobalHeader(), host_.Error(),
                          &note))
    return false;
  if (!note.empty()) host_.Note(TLogLevel::llWarning, note);
  const AVCodecContext* e = encoder_.Context();
  char layout[64] = "";
  av_channel_layout_describe(&e->ch_layout, layout, sizeof layout);
  // The bit rate is shown only when positive, in whole kbps: 128000 gives "128 kbps".
  host_.Note(TLogLevel::llInfo, std::string("audio ") + e->codec->name + " " + std::to_string(e->sample_rate) +
                                    " Hz " + layout +
                                    (e->bit_rate > 0 ? " " + std::to_string(e->bit_rate / 1000) + " kbps" : ""));
  host_.Output().Fill(Slot(), e, a.language);
  return true;
}

// Audio times count samples: a frame without time follows on from the last.
bool TAudioPipe::Stamp(AVFrame* f, int64_t* endUs) {
  const AVRational samples{1, encoder_.Context()->sample_rate};
  // A frame without a time starts where the last one ended, or at 0. Other frames are rescaled
  // from the graph's time base to samples. A frame at 0 with 1024 samples sets the next start to
  // 1024.
  f->pts = f->pts == AV_NOPTS_VALUE ? std::max<int64_t>(lastPts_, 0) : av_rescale_q(f->pts, graph_.TimeBase(), samples);
  lastPts_ = f->pts + f->nb_samples;
  *endUs = av::ToMicros(lastPts_, samples);
  return true;
}
