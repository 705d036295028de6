/*
 * Fills in the picture side of a converted stream. It sets the filter graph up from the decoder or
 * the first frame and rebuilds it when a frame's size or pixel format changes. It chooses a rate
 * and size the codec takes, opens the encoder, stamps pictures in the encoder's time base, offers
 * previews, and checks each packet against the container's limit. Rate and size are chosen only
 * for the first set-up; once the encoder is open, later set-ups reuse its size and pixel format.
 * rate_ and constantRate_ feed both the graph's rate and the encoder.
 */
#include "engine/video_pipe.h"

extern "C" {
#include <libavutil/intreadwrite.h>
#include <libavutil/pixdesc.h>
}

#include "engine/demux.h"
#include "engine/encoder_limits.h"
#include "engine/mux.h"
#include "engine/orientation.h"
#include "engine/output_plan.h"
#include "engine/progress.h"

namespace {

std::string RateText(AVRational r) {
  return r.den == 1 ? std::to_string(r.num) : std::to_string(r.num) + "/" + std::to_string(r.den);
}

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

bool TVideoPipe::ConfigureFromDecoder() {
  const AVCodecContext* d = decoder_.Context();
  // Until the decoder reports a size and pixel format, nothing is set up; FollowFormat then does
  // it on the first decoded frame.
  if (d->width <= 0 || d->height <= 0 || d->pix_fmt == AV_PIX_FMT_NONE) return true;
  return Configure({d->width, d->height, d->pix_fmt, d->sample_aspect_ratio, stream_->time_base});
}

int64_t TVideoPipe::FrameDuration(const AVFrame* f, AVRational tb) const {
  // Without a packet duration, a frame lasts one frame period: at 25/1 with time base 1/90000,
  // that is 90000/25 = 3600 ticks.
  if (f->pkt_duration <= 0 && rate_.num > 0) return av_rescale_q(1, av_inv_q(rate_), tb);
  return f->pkt_duration;
}

bool TVideoPipe::FollowFormat(AVFrame* f) {
  const TVideoInput in{f->width, f->height, static_cast<AVPixelFormat>(f->format), f->sample_aspect_ratio,
                       stream_->time_base};
  // A change in sample aspect ratio or time base alone does not rebuild the graph.
  const bool changed = !graph_.Configured() || in.width != video_.width || in.height != video_.height ||
                       in.format != video_.format;
  return !changed || Configure(in);
}

bool TVideoPipe::Configure(const TVideoInput& in) {
  const TVideoPlan& v = host_.Plan().video;
  TVideoChain c;
  SetTrim(c.trimStartUs, c.trimEndUs);
  c.orientation = OrientationFilters(StreamOrientation(stream_));
  c.cropTop = v.cropTop;
  c.cropBottom = v.cropBottom;
  c.cropLeft = v.cropLeft;
  c.cropRight = v.cropRight;
  c.userFilters = v.filters;
  if (encoder_.IsOpen()) {  // the input changed on the way: keep the output as it is
    const AVCodecContext* e = encoder_.Context();
    c.width = e->width;
    c.height = e->height;
    c.formats = {e->pix_fmt};
  } else {
    ChooseRate();
    ChooseSize(in, &c);
  }
  // The graph is given the output rate only when the rate must be constant.
  if (constantRate_) c.frameRate = rate_;
  // The old graph is drained first, so the frames it still holds are encoded before it is
  // replaced.
  if (!DrainGraph()) return false;
  if (!graph_.ConfigureVideo(in, c, host_.Error())) return false;
  // video_ changes only once the new graph is set up, so FollowFormat compares frames with what
  // the graph really takes.
  video_ = in;
  return true;
}

void TVideoPipe::ChooseRate() {
  const TVideoPlan& v = host_.Plan().video;
  rate_ = v.frameRate;
  if (!rate_.num) {
    const AVRational source = host_.Input().FrameRate(stream_->index);
    // With no planned rate, the source's rate, or 25 fps when the source has none, is moved to the
    // nearest rate the codec takes.
    rate_ = limits::NearestFrameRate(v.codec, source.num ? source : AVRational{25, 1});
    // The warning appears only when a known source rate, normalised, differs from the chosen one.
    if (source.num && av_cmp_q(limits::NormalizeRate(source), rate_))
      host_.Note(TLogLevel::llWarning, "frame rate " + RateText(source) + " of the input is not possible for " +
                                           v.codec->name + ", using " + RateText(rate_));
  }
  // syncMethod values 0 and 2 leave frames at their own times; any other value makes the rate
  // constant.
  constantRate_ = v.syncMethod != 0 && v.syncMethod != 2;
}

void TVideoPipe::ChooseSize(const TVideoInput& in, TVideoChain* c) const {
  const TVideoPlan& v = host_.Plan().video;
  c->formats = limits::PixelFormats(v.codec);
  // Alignment is taken for the first pixel format the codec lists, or for the input's format when
  // it lists none.
  const AVPixelFormat target = c->formats.empty() ? in.format : c->formats.front();
  c->alignment = limits::SizeAlignment(v.codec, target);
  limits::MaxPictureSize(v.codec, &c->maxWidth, &c->maxHeight);
  // With no planned width, only the codec's pixel formats, alignment and maximum size go to the
  // chain.
  if (v.width <= 0) return;
  c->width = limits::AlignDown(v.width, c->alignment);
  c->height = limits::AlignDown(v.height, c->alignment);
  limits::FitInside(&c->width, &c->height, c->maxWidth, c->maxHeight, c->alignment);
  // The comparison is with the planned size, so the warning names the size that was asked for.
  if (c->width != v.width || c->height != v.height)
    host_.Note(TLogLevel::llWarning, "picture size " + SizeText(v.width, v.height) + " changed to " +
                                         SizeText(c->width, c->height) + " for " + v.codec->name);
}

bool TVideoPipe::OpenEncoder() {
  const TVideoPlan& v = host_.Plan().video;
  if (!encoder_.OpenVideo(v, graph_, rate_, host_.Engine().codecThreads, host_.Output().NeedsGlobalHeader(),
                          host_.Error()))
    return false;
  const AVCodecContext* e = encoder_.Context();
  host_.Note(TLogLevel::llInfo, std::string("video ") + e->codec->name + " " + SizeText(e->width, e->height) + " " +
                                    av_get_pix_fmt_name(e->pix_fmt) + " " + RateText(rate_) + " fps" +
                                    (e->bit_rate > 0 ? " " + std::to_string(e->bit_rate / 1000) + " kbps" : ""));
  host_.Output().Fill(Slot(), e, v.language);
  return true;
}

bool TVideoPipe::Stamp(AVFrame* f, int64_t* endUs) {
  const AVRational tb = encoder_.Context()->time_base;
  // PASS_MINMAX keeps INT64_MIN and INT64_MAX unchanged instead of rescaling them; other times
  // round to the nearest tick.
  f->pts = av_rescale_q_rnd(f->pts, graph_.TimeBase(), tb,
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
  if (f->pts <= lastPts_) return false;  // two pictures on one tick: keep the first
  lastPts_ = f->pts;
  // Clearing the picture type lets the encoder choose frame types itself.
  f->pict_type = AV_PICTURE_TYPE_NONE;
  *endUs = av::ToMicros(f->pts + 1, tb);
  host_.Meter().VideoFrame();
  OfferPreview(f);
  return true;
}

void TVideoPipe::OfferPreview(const AVFrame* f) {
  const TConversionHost& engine = host_.Engine();
  // previewWanted may be unset, and then no preview is offered.
  if (!engine.previewWanted || !engine.previewWanted()) return;
  const auto now = std::chrono::steady_clock::now();
  // Due is checked before Grab, so frames between previews cost no conversion.
  if (!preview_.Due(now)) return;
  TPreviewFrame picture;
  if (preview_.Grab(f, engine.taskIndex, &picture, now)) engine.preview(std::move(picture));
}

int TVideoPipe::Check(const AVPacket* pkt) {
  const TOutputPlan& plan = host_.Plan();
  const int limit = plan.video.maxPacketBytes;
  // A limit of 0 or less means the container sets none.
  if (limit > 0 && pkt->size > limit) {
    host_.Fail("A picture came out at " + std::to_string(pkt->size) + " bytes, more than the " + plan.format->name +
               " format can hold (" + std::to_string(limit) + "): choose a smaller picture size or a lower bit rate");
    return AVERROR(EINVAL);
  }
  size_t size = 0;
  // Quality stats begin with a 32-bit little-endian lambda; dividing by FF_QP2LAMBDA gives a
  // quantiser value. The size check guards the 4-byte read.
  if (const uint8_t* q = av_packet_get_side_data(pkt, AV_PKT_DATA_QUALITY_STATS, &size); q && size >= 4)
    host_.Meter().Quality(static_cast<float>(AV_RL32(q)) / FF_QP2LAMBDA);
  return 0;
}
