/*
 * Copies a stream's packets unchanged. Make turns the stream away if the output format cannot
 * store its codec. The constructor fills the output slot from the input stream. Take moves each
 * packet's times to the output zero and drops any packet outside the part to convert.
 */
#include "engine/copy_pipe.h"

#include "engine/demux.h"
#include "engine/mux.h"
#include "engine/output_plan.h"

std::unique_ptr<TStreamPipe> TCopyPipe::Make(TPipeHost& host, AVStream* stream, const char* kind,
                                             const std::string& language) {
  const AVOutputFormat* format = host.Plan().format;
  // avformat_query_codec gives 1 only when the format can store the codec; 0 or a negative error
  // both leave the stream out.
  if (avformat_query_codec(format, stream->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
    host.Note(TLogLevel::llInfo, std::string(kind) + "s (" + avcodec_get_name(stream->codecpar->codec_id) +
                                     ") left out: the " + format->name + " format cannot hold them");
    return nullptr;
  }
  return std::unique_ptr<TStreamPipe>(new TCopyPipe(host, stream, kind, language));
}

TCopyPipe::TCopyPipe(TPipeHost& host, AVStream* stream, const char* kind, const std::string& language)
    : TStreamPipe(host, stream, kind) {
  host.Output().FillCopy(Slot(), stream, language);
}

bool TCopyPipe::Take(AVPacket* pkt) {
  const TDemuxer& in = host_.Input();
  const int64_t lengthUs = host_.Plan().length;
  const AVRational tb = stream_->time_base;
  const int64_t zero = av::FromMicros(in.ZeroUs(), tb);
  if (pkt->pts != AV_NOPTS_VALUE) pkt->pts -= zero;
  if (pkt->dts != AV_NOPTS_VALUE) pkt->dts -= zero;
  const int64_t at = pkt->pts != AV_NOPTS_VALUE ? av::ToMicros(pkt->pts, tb) : 0;
  // A packet without pts counts as time 0. With a trim start of 0 and a length of 10 s, a packet
  // at 10 s is kept and one at 10.5 s is dropped.
  if (at < in.TrimStartUs() || (lengthUs > 0 && at > in.TrimStartUs() + lengthUs)) return true;
  return Write(pkt, tb) >= 0;
}
