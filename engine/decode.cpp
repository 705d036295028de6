/*
 * Opens the decoder for a stream from its codec parameters. On any failure *error gets the reason
 * and the context is left empty.
 */
#include "engine/decode.h"

bool TDecoder::Open(const AVStream* stream, int threads, std::string* error) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) {
    *error = std::string("No decoder for ") + avcodec_get_name(stream->codecpar->codec_id);
    return false;
  }
  ctx_.reset(avcodec_alloc_context3(codec));
  if (!ctx_) {
    *error = av::ErrorText(AVERROR(ENOMEM));
    return false;
  }
  int ret = avcodec_parameters_to_context(ctx_.get(), stream->codecpar);
  if (ret >= 0) {
    // Gives the decoder the time base of the incoming packets' timestamps.
    ctx_->pkt_timebase = stream->time_base;
    ctx_->thread_count = threads;
    ret = avcodec_open2(ctx_.get(), codec, nullptr);
  }
  if (ret < 0) {
    *error = std::string("Could not open the ") + codec->name + " decoder: " + av::ErrorText(ret);
    ctx_.reset();
    return false;
  }
  return true;
}
