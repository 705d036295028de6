/*
 * Builds libavfilter graphs from text. ConfigureVideo and ConfigureAudio turn the decoder's input
 * description into buffer-source arguments, and the chain record into one comma-joined filter
 * string. Build then parses and configures the path buffer source, chain, buffer sink. On success
 * source_ and sink_ point into graph_; on any failure Reset leaves the graph unconfigured. Push,
 * Close and Pull feed and drain the graph, and the sink getters report its settled output, so all
 * of them need a successful configure first.
 */
#include "engine/filter_graph.h"

#include <cinttypes>
#include <cstdio>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}

namespace {

// Trim filters read seconds, so microseconds are printed with six decimals, e.g. 1500000 gives
// "1.500000".
std::string Seconds(int64_t us) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.6f", us / 1e6);
  return buf;
}

std::string Ratio(AVRational r) { return std::to_string(r.num) + "/" + std::to_string(r.den); }

std::string LayoutText(const AVChannelLayout& layout) {
  char buf[128] = "";
  av_channel_layout_describe(&layout, buf, sizeof buf);
  return buf;
}

// "name=..." of a trim filter, or nothing when it trims nothing.
std::string Trim(const char* name, int64_t start, int64_t end) {
  // Both bounds at their sentinels means nothing is trimmed and no filter is added. The separator
  // turns to ":" after the first option, so start 2000000 with end INT64_MAX gives
  // "trim=start=2.000000", and an end alone gives "trim=end=...".
  if (start == INT64_MIN && end == INT64_MAX) return {};
  std::string f = name;
  std::string sep = "=";
  if (start != INT64_MIN) f += sep + "start=" + Seconds(start), sep = ":";
  if (end != INT64_MAX) f += sep + "end=" + Seconds(end);
  return f;
}

// Empty filters are skipped, so optional steps leave no stray commas in the chain.
void Append(std::string& chain, const std::string& filter) {
  if (filter.empty()) return;
  if (!chain.empty()) chain += ",";
  chain += filter;
}

}  // namespace

// An unspecified or invalid layout is replaced by the default layout for its channel count, at
// least one, so zero channels becomes mono. The caller owns the returned layout and uninits it.
AVChannelLayout UsableLayout(const AVChannelLayout& layout) {
  AVChannelLayout out{};
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC || !av_channel_layout_check(&layout))
    av_channel_layout_default(&out, std::max(layout.nb_channels, 1));
  else
    av_channel_layout_copy(&out, &layout);
  return out;
}

void TFilterGraph::Reset() {
  graph_.reset();
  source_ = sink_ = nullptr;
}

bool TFilterGraph::ConfigureVideo(const TVideoInput& in, const TVideoChain& c, std::string* error) {
  // A sample aspect with numerator 0 or below is taken as unknown and passed as 1/1, square
  // pixels.
  const AVRational sar = in.sampleAspect.num > 0 ? in.sampleAspect : AVRational{0, 1};
  const std::string args = "video_size=" + std::to_string(in.width) + "x" + std::to_string(in.height) +
                           ":pix_fmt=" + std::to_string(in.format) + ":time_base=" + Ratio(in.timeBase) +
                           ":pixel_aspect=" + Ratio(sar.num ? sar : AVRational{1, 1});
  std::string chain;
  Append(chain, Trim("trim", c.trimStartUs, c.trimEndUs));
  Append(chain, c.orientation);
  // Each axis loses both of its edges, e.g. left 8 and right 8 on a 1920-wide picture give
  // w=iw-16, which is 1904, at x=8.
  if (c.cropTop || c.cropBottom || c.cropLeft || c.cropRight)
    Append(chain, "crop=w=iw-" + std::to_string(c.cropLeft + c.cropRight) + ":h=ih-" +
                      std::to_string(c.cropTop + c.cropBottom) + ":x=" + std::to_string(c.cropLeft) +
                      ":y=" + std::to_string(c.cropTop));
  Append(chain, c.userFilters);
  // A short input at a low rate still gives its picture.
  if (c.frameRate.num > 0) Append(chain, "fps=fps=" + Ratio(c.frameRate) + ":eof_action=pass");
  // An alignment below 1 is taken as 1, so the scale expression never divides by zero.
  const std::string a = std::to_string(std::max(c.alignment, 1));
  if (c.width > 0 && c.height > 0) {
    Append(chain, "scale=w=" + std::to_string(c.width) + ":h=" + std::to_string(c.height) + ":flags=bicubic");
  } else {
    // As the source, rounded to the alignment; scaled down, the aspect kept,
    // when larger than the encoder takes.
    std::string w = "iw", h = "ih";
    // The factor min(1, maxWidth/iw, maxHeight/ih) only ever shrinks, e.g. 3840x2160 with a
    // maximum of 1920x1080 gives 0.5, which is 1920x1080.
    if (c.maxWidth > 0 && c.maxHeight > 0) {
      const std::string f = "min(1,min(" + std::to_string(c.maxWidth) + "/iw," + std::to_string(c.maxHeight) + "/ih))";
      w = "iw*" + f;
      h = "ih*" + f;
    }
    // Each side is truncated down to a multiple of the alignment but kept at least one alignment,
    // e.g. 1366 at alignment 16 gives trunc(85.375)*16, which is 1360.
    Append(chain, "scale=w='max(" + a + ",trunc(" + w + "/" + a + ")*" + a + ")':h='max(" + a + ",trunc(" + h + "/" +
                      a + ")*" + a + ")':flags=bicubic");
  }
  if (!c.formats.empty()) {
    std::string list;
    for (AVPixelFormat f : c.formats) list += (list.empty() ? "" : "|") + std::string(av_get_pix_fmt_name(f));
    Append(chain, "format=pix_fmts=" + list);
  }
  return Build("buffer", args, "buffersink", chain, error);
}

bool TFilterGraph::ConfigureAudio(const TAudioInput& in, const TAudioChain& c, std::string* error) {
  // The input layout is made usable only long enough to describe it, then freed.
  AVChannelLayout inLayout = UsableLayout(in.layout);
  const std::string args = "time_base=" + Ratio(in.timeBase) + ":sample_rate=" + std::to_string(in.sampleRate) +
                           ":sample_fmt=" + av_get_sample_fmt_name(in.format) +
                           ":channel_layout=" + LayoutText(inLayout);
  av_channel_layout_uninit(&inLayout);
  std::string chain;
  Append(chain, Trim("atrim", c.trimStartUs, c.trimEndUs));
  if (c.volume != 1.0) Append(chain, "volume=volume=" + std::to_string(c.volume));
  if (c.async > 0) Append(chain, "aresample=async=" + std::to_string(c.async));
  // aformat always ends the audio chain, pinning the rate and layout, and the sample formats when
  // there are any.
  std::string format = "aformat=sample_rates=" + std::to_string(c.sampleRate) +
                       ":channel_layouts=" + LayoutText(c.layout);
  if (!c.formats.empty()) {
    std::string list;
    for (AVSampleFormat f : c.formats) list += (list.empty() ? "" : "|") + std::string(av_get_sample_fmt_name(f));
    format += ":sample_fmts=" + list;
  }
  Append(chain, format);
  return Build("abuffer", args, "abuffersink", chain, error);
}

bool TFilterGraph::Build(const char* sourceName, const std::string& sourceArgs, const char* sinkName,
                         const std::string& chain, std::string* error) {
  // Any earlier graph is dropped first, so a failed rebuild never keeps stale source or sink
  // pointers.
  Reset();
  graph_.reset(avfilter_graph_alloc());
  if (!graph_) {
    *error = av::ErrorText(AVERROR(ENOMEM));
    return false;
  }
  // The thread count is set before any filter is created in the graph.
  graph_->nb_threads = threads_;
  AVFilterContext* src = nullptr;
  AVFilterContext* sink = nullptr;
  int ret = avfilter_graph_create_filter(&src, avfilter_get_by_name(sourceName), "in", sourceArgs.c_str(),
                                         nullptr, graph_.get());
  // Each step runs only while ret is non-negative, so ret carries the first error on to the
  // message.
  if (ret >= 0)
    ret = avfilter_graph_create_filter(&sink, avfilter_get_by_name(sinkName), "out", nullptr, nullptr, graph_.get());
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  if (ret >= 0 && (!outputs || !inputs)) ret = AVERROR(ENOMEM);
  // The source's open pad is named "in" and the sink's "out", so the chain's unlabelled input
  // joins the source and its output joins the sink.
  if (ret >= 0) {
    outputs->name = av_strdup("in");
    outputs->filter_ctx = src;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    ret = avfilter_graph_parse_ptr(graph_.get(), chain.c_str(), &inputs, &outputs, nullptr);
  }
  // Both lists are freed on every path, whether or not parsing ran.
  avfilter_inout_free(&inputs);
  avfilter_inout_free(&outputs);
  if (ret >= 0) ret = avfilter_graph_config(graph_.get(), nullptr);
  if (ret < 0) {
    *error = "Could not set up the filters \"" + chain + "\": " + av::ErrorText(ret);
    Reset();
    return false;
  }
  // The pointers are stored only on success, so Configured is true only for a configured graph.
  source_ = src;
  sink_ = sink;
  return true;
}

// These use source_ and sink_ directly and need a successful configure first.
int TFilterGraph::Push(AVFrame* frame) { return av_buffersrc_add_frame_flags(source_, frame, 0); }
int TFilterGraph::Close(int64_t endPts) { return av_buffersrc_close(source_, endPts, 0); }
int TFilterGraph::Pull(AVFrame* frame) { return av_buffersink_get_frame(sink_, frame); }

int TFilterGraph::Width() const { return av_buffersink_get_w(sink_); }
int TFilterGraph::Height() const { return av_buffersink_get_h(sink_); }
int TFilterGraph::Format() const { return av_buffersink_get_format(sink_); }
AVRational TFilterGraph::SampleAspect() const { return av_buffersink_get_sample_aspect_ratio(sink_); }
AVRational TFilterGraph::TimeBase() const { return av_buffersink_get_time_base(sink_); }
AVRational TFilterGraph::FrameRate() const { return av_buffersink_get_frame_rate(sink_); }
int TFilterGraph::SampleRate() const { return av_buffersink_get_sample_rate(sink_); }
// The layout is filled in fresh and the caller must uninit it.
AVChannelLayout TFilterGraph::Layout() const {
  AVChannelLayout l{};
  av_buffersink_get_ch_layout(sink_, &l);
  return l;
}
