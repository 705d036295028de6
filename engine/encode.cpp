/*
 * Opens an FFmpeg encoder for one output stream, feeds it frames and hands each packet to the
 * caller's sink. OpenVideo and OpenAudio apply the plan's option list first and then set fields
 * from the filter graph and the plan, so those fields override the options. Any failure resets the
 * context, which makes IsOpen false. For audio encoders with a fixed frame size, Encode buffers
 * samples in a FIFO and sends chunks of exactly frame_size samples, stamped from its own sample
 * counter. Flush sends the short remainder and then a null frame to collect delayed packets. Every
 * frame reaches the codec through SendAndDrain.
 */
#include "engine/encode.h"

extern "C" {
#include <libavutil/opt.h>
}

#include "engine/encoder_limits.h"
#include "engine/messages.h"

namespace {

// The bit rate and its limits, over what the options set; the picture's
// size and rate are set already.
void SetRateControl(AVCodecContext* c, const TVideoPlan& plan, AVRational rate) {
  // Each plan field applies only when positive; otherwise the value from the options or the
  // codec's default stays.
  if (plan.bitRate > 0) c->bit_rate = plan.bitRate;
  if (plan.maxRate > 0) c->rc_max_rate = plan.maxRate;
  if (plan.minRate > 0) c->rc_min_rate = plan.minRate;
  if (plan.bufSize > 0) c->rc_buffer_size = static_cast<int>(plan.bufSize);
  // A maximum rate needs a buffer to be kept to; two seconds' worth.
  if (plan.maxRate > 0 && plan.bufSize <= 0) c->rc_buffer_size = static_cast<int>(std::min<int64_t>(plan.maxRate * 2, INT_MAX));
  if (plan.tolerance > 0) c->bit_rate_tolerance = static_cast<int>(plan.tolerance);
  if (plan.maxPacketBytes > 0) {
    // A rate-control buffer no larger than the container's limit keeps every
    // picture within it (the encoder raises the quantizer of a picture that
    // would overflow it); refilled each picture, it leaves the average alone.
    const int limit = plan.maxPacketBytes * 8 * 9 / 10;
    // For example, maxPacketBytes 65536 gives a limit of 65536*8*9/10 = 471859 bits.
    if (c->rc_buffer_size <= 0 || c->rc_buffer_size > limit) c->rc_buffer_size = limit;
    // The maximum rate must allow at least one full buffer per frame: 471859 bits at 25/1 gives
    // 11796475 b/s. max(den, 1) keeps a zero denominator from dividing.
    c->rc_max_rate = std::max<int64_t>(c->rc_max_rate, int64_t(c->rc_buffer_size) * rate.num / std::max(rate.den, 1));
  }
  // MPEG-1/2 write each picture's buffer delay in 16 bits of 90 kHz ticks
  // (FFmpeg aborts the process when it overflows): the maximum rate must
  // carry even a coarsely quantized picture (2 bits a pixel) within 0.7 s.
  // Disc sizes never need more than their presets give; only outsized
  // pictures raise it.
  if ((plan.codec->id == AV_CODEC_ID_MPEG1VIDEO || plan.codec->id == AV_CODEC_ID_MPEG2VIDEO) &&
      c->rc_buffer_size > 0) {
    // For 720x576: 720*576*2 = 829440 bits, times 10/7 gives 1184914 b/s.
    const int64_t needed = int64_t(c->width) * c->height * 2 * 10 / 7;
    if (c->rc_max_rate < needed) c->rc_max_rate = needed;
  }
}

}  // namespace

// Stops at the first key that av_opt_set rejects and returns its negative code with *error set.
// AV_OPT_SEARCH_CHILDREN lets keys reach the encoder's private options as well as the generic
// ones.
int TEncoder::ApplyOptions(const av::OptionList& options, std::string* error) {
  for (const auto& [key, value] : options) {
    const int ret = av_opt_set(ctx_.get(), key.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
    if (ret < 0) {
      *error = msg::InvalidOption(key, value, ctx_->codec->name, av::ErrorText(ret));
      return ret;
    }
  }
  return 0;
}

bool TEncoder::OpenVideo(const TVideoPlan& plan, const TFilterGraph& graph, AVRational rate, int threads,
                         bool globalHeader, std::string* error) {
  ctx_.reset(avcodec_alloc_context3(plan.codec));
  if (!ctx_) {
    *error = av::ErrorText(AVERROR(ENOMEM));
    return false;
  }
  AVCodecContext* c = ctx_.get();
  // Preset and extra options first: the record's own fields below win.
  if (ApplyOptions(plan.options, error) < 0) {
    ctx_.reset();
    return false;
  }
  c->width = graph.Width();
  c->height = graph.Height();
  c->pix_fmt = static_cast<AVPixelFormat>(graph.Format());
  c->sample_aspect_ratio = graph.SampleAspect();
  // plan.aspect is the display aspect, converted to a pixel aspect with both terms at most 255.
  // For example, 16:9 at 720x576 gives 9216/6480, which reduces to 64/45.
  if (plan.aspect.num > 0)
    av_reduce(&c->sample_aspect_ratio.num, &c->sample_aspect_ratio.den, int64_t(plan.aspect.num) * c->height,
              int64_t(plan.aspect.den) * c->width, 255);
  c->framerate = rate;
  // pts then count frames: 25 fps gives a time base of 1/25.
  c->time_base = av_inv_q(rate);
  SetRateControl(c, plan, rate);
  if (plan.gop > 0) c->gop_size = plan.gop;
  if (plan.tag) c->codec_tag = plan.tag;
  if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  c->thread_count = threads;
  const int ret = avcodec_open2(c, plan.codec, nullptr);
  if (ret < 0) {
    *error = std::string("Could not open the ") + plan.codec->name + " encoder: " + av::ErrorText(ret);
    ctx_.reset();
    return false;
  }
  return true;
}

bool TEncoder::OpenAudio(const TAudioPlan& plan, const TFilterGraph& graph, int threads, bool globalHeader,
                         std::string* error, std::string* note) {
  // Each attempt allocates a fresh context and returns avcodec_open2's code, or a negative code
  // from allocation or options.
  auto attempt = [&](int64_t bitRate) {
    ctx_.reset(avcodec_alloc_context3(plan.codec));
    if (!ctx_) return AVERROR(ENOMEM);
    AVCodecContext* c = ctx_.get();
    if (const int ret = ApplyOptions(plan.options, error); ret < 0) return ret;
    c->sample_fmt = static_cast<AVSampleFormat>(graph.Format());
    c->sample_rate = graph.SampleRate();
    AVChannelLayout layout = graph.Layout();
    av_channel_layout_copy(&c->ch_layout, &layout);
    // graph.Layout() returns a copy that is owned here, so it is freed once it has been copied
    // into the context.
    av_channel_layout_uninit(&layout);
    // pts then count samples.
    c->time_base = AVRational{1, c->sample_rate};
    if (bitRate > 0) c->bit_rate = bitRate;
    if (plan.tolerance > 0) c->bit_rate_tolerance = static_cast<int>(plan.tolerance);
    if (plan.tag) c->codec_tag = plan.tag;
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    c->thread_count = threads;
    return avcodec_open2(c, plan.codec, nullptr);
  };
  // Cleared so that a non-empty *error afterwards means ApplyOptions rejected an option, which
  // retrying with other rates cannot cure.
  error->clear();
  int ret = attempt(plan.bitRate);
  // For example, a wanted 100000 tries 96000, 112000, 80000 and so on, stopping at the first that
  // opens.
  if (ret < 0 && error->empty() && plan.bitRate > 0) {
    for (int64_t candidate : limits::BitRateCandidates(plan.bitRate)) {
      if ((ret = attempt(candidate)) >= 0) {
        *note = std::string(plan.codec->name) + ": bit rate " + std::to_string(plan.bitRate / 1000) +
                " kbps is not possible here, using " + std::to_string(candidate / 1000) + " kbps";
        break;
      }
    }
    // When no table rate opens, bit rate 0 leaves bit_rate at the encoder's default.
    if (ret < 0 && (ret = attempt(0)) >= 0)
      *note = std::string(plan.codec->name) + ": bit rate " + std::to_string(plan.bitRate / 1000) +
              " kbps is not possible here, using the encoder's own";
  }
  if (ret < 0) {
    if (error->empty())
      *error = std::string("Could not open the ") + plan.codec->name + " encoder: " + av::ErrorText(ret);
    ctx_.reset();
    return false;
  }
  // A FIFO is needed only when the encoder reports a frame size and cannot take frames of other
  // sizes. av_audio_fifo_write grows the FIFO beyond the initial two frames when needed.
  const bool fixedSize = ctx_->frame_size > 0 && !(plan.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
  if (fixedSize) {
    fifo_.reset(av_audio_fifo_alloc(ctx_->sample_fmt, ctx_->ch_layout.nb_channels, ctx_->frame_size * 2));
    if (!fifo_) {
      *error = av::ErrorText(AVERROR(ENOMEM));
      ctx_.reset();
      return false;
    }
  }
  return true;
}

int TEncoder::SendAndDrain(AVFrame* frame, const PacketSink& sink) {
  // AVERROR_EOF here means the encoder is already draining, so the loop still collects what
  // remains.
  int ret = avcodec_send_frame(ctx_.get(), frame);
  if (ret < 0 && ret != AVERROR_EOF) return ret;
  for (;;) {
    ret = avcodec_receive_packet(ctx_.get(), packet_.get());
    // EAGAIN means the encoder needs more input and EOF means it is fully drained; both end this
    // round without error.
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return 0;
    if (ret < 0) return ret;
    ret = sink(packet_.get());
    // The packet is unreferenced right after the sink returns, so the sink must take its own
    // reference to anything it keeps.
    av_packet_unref(packet_.get());
    if (ret < 0) return ret;
  }
}

int TEncoder::SendChunk(int samples, const PacketSink& sink) {
  av::FramePtr chunk = av::MakeFrame();
  chunk->nb_samples = samples;
  chunk->format = ctx_->sample_fmt;
  chunk->sample_rate = ctx_->sample_rate;
  int ret = av_channel_layout_copy(&chunk->ch_layout, &ctx_->ch_layout);
  if (ret >= 0) ret = av_frame_get_buffer(chunk.get(), 0);
  if (ret < 0) return ret;
  // Callers check the FIFO size first, so a short read is reported as AVERROR_BUG.
  if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(chunk->data), samples) < samples)
    return AVERROR_BUG;
  // Starting at 1000 with frame_size 1024, chunks get pts 1000, 2024, 3048 and so on.
  chunk->pts = nextPts_;
  nextPts_ += samples;
  return SendAndDrain(chunk.get(), sink);
}

int TEncoder::Encode(AVFrame* frame, const PacketSink& sink) {
  if (!fifo_) return SendAndDrain(frame, sink);
  // Only the first frame's pts sets the origin, with a missing pts taken as 0; later input pts are
  // not read.
  if (nextPts_ == AV_NOPTS_VALUE) nextPts_ = frame->pts == AV_NOPTS_VALUE ? 0 : frame->pts;
  if (av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(frame->extended_data), frame->nb_samples) <
      frame->nb_samples)
    return AVERROR(ENOMEM);
  // With frame_size 1024, a 1500-sample frame sends one chunk and leaves 476 samples in the FIFO.
  while (av_audio_fifo_size(fifo_.get()) >= ctx_->frame_size)
    if (const int ret = SendChunk(ctx_->frame_size, sink); ret < 0) return ret;
  return 0;
}

int TEncoder::Flush(const PacketSink& sink) {
  // The 476 samples left over in that example go out here as one short frame.
  if (fifo_ && av_audio_fifo_size(fifo_.get()) > 0)  // the short last frame
    if (const int ret = SendChunk(av_audio_fifo_size(fifo_.get()), sink); ret < 0) return ret;
  // A null frame puts the encoder into draining mode, and SendAndDrain collects the delayed
  // packets until EOF.
  return SendAndDrain(nullptr, sink);
}
