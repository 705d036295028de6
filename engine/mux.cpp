/*
 * Writes a conversion's output through libavformat into a temporary file, and renames it over the
 * output path only in Commit. Create sets up the container, its options and the temporary file.
 * Declare, DeclareCover and the Fill calls gather each output stream's parameters, tags and side
 * data in a slot. Once every slot is filled or dropped, WriteHeader turns the filled slots into
 * streams in slot order. Packets that arrive before the header are referenced into a queue and
 * written after the cover pictures. Finish writes the trailer and closes the file, Commit renames
 * it, and Discard (also run by the destructor) frees the context and removes an uncommitted
 * temporary file.
 */
#include "engine/mux.h"

#include <sys/stat.h>

#include <cerrno>

extern "C" {
#include <libavutil/opt.h>
}

#include "engine/metadata.h"
#include "engine/temp_files.h"

namespace {

// The shared_ptr's deleter frees the parameters with avcodec_parameters_free. The pointer is null
// when allocation fails, and Settle and WriteHeader both test for that.
std::shared_ptr<AVCodecParameters> NewParams() {
  return std::shared_ptr<AVCodecParameters>(avcodec_parameters_alloc(), [](AVCodecParameters* p) {
    avcodec_parameters_free(&p);
  });
}

// True when any movflags option contains "faststart", as in "+faststart" or
// "frag_keyframe+faststart". Only then is the context's url pointed at the temporary file.
bool MovesIndexToFront(const TOutputPlan& plan) {
  for (const auto& [key, value] : plan.muxOptions)
    if (key == "movflags" && value.find("faststart") != std::string::npos) return true;
  return false;
}

}  // namespace

// Discard runs first, so the context and an uncommitted temporary file go. The slot dictionaries
// are freed afterwards. A slot whose dictionary WriteHeader handed to its stream holds null here.
TMuxer::~TMuxer() {
  Discard();
  for (Slot& s : slots_) av_dict_free(&s.metadata);
}

bool TMuxer::Create(const TOutputPlan& plan, TRunControl& control, std::string* error) {
  plan_ = &plan;
  // The output's own name, not the temporary one: some muxers look at its
  // extension.
  int ret = avformat_alloc_output_context2(&oc_, plan.format, nullptr, plan.path.c_str());
  if (ret < 0 || !oc_) {
    *error = av::ErrorText(ret < 0 ? ret : AVERROR(ENOMEM));
    return false;
  }
  // A stop request can abort blocking I/O through this callback. avio_open2 below receives the
  // same callback for the file it opens.
  oc_->interrupt_callback = control.InterruptCallback();
  // maxDelay is in microseconds (Mux converts MuxDelay from seconds). A negative value keeps the
  // muxer's default.
  if (plan.maxDelay >= 0) oc_->max_delay = static_cast<int>(plan.maxDelay);
  for (const auto& [key, value] : plan.muxOptions) {
    ret = av_opt_set(oc_, key.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
    if (ret < 0) {
      *error = "Muxer option \"" + key + "=" + value + "\": " + av::ErrorText(ret);
      return false;
    }
  }
  // These record tags hold only until KeepTags, which rebuilds the dictionary from the input's
  // tags merged with the same record.
  for (const auto& [key, value] : plan.metadata) av_dict_set(&oc_->metadata, key.c_str(), value.c_str(), 0);
  // Formats flagged AVFMT_NOFILE do their own I/O. For them no temporary file is made and temp_
  // stays empty, which Commit and Discard read as nothing to rename or remove.
  if (!(plan.format->flags & AVFMT_NOFILE)) {
    int err = 0;
    // On failure the returned path is empty and err holds the errno value that is reported.
    temp_ = temp_files::CreateBeside(plan.path, &err);
    if (temp_.empty()) {
      *error = "Cannot create the output file \"" + plan.path + "\": " + av::ErrorText(AVERROR(err));
      return false;
    }
    ret = avio_open2(&oc_->pb, av::FileUrl(temp_).c_str(), AVIO_FLAG_WRITE, &oc_->interrupt_callback, nullptr);
    if (ret < 0) {
      *error = "Cannot create the output file \"" + plan.path + "\": " + av::ErrorText(ret);
      return false;
    }
    // MP4's "faststart" reads the written file back by its name to move the
    // index to the front: that must be the temporary file, not the output.
    if (MovesIndexToFront(plan)) {
      // The url the context copied from plan.path is freed before being replaced. A failed copy is
      // reported as out of memory.
      av_freep(&oc_->url);
      oc_->url = av_strdup(av::FileUrl(temp_).c_str());
      if (!oc_->url) {
        *error = av::ErrorText(AVERROR(ENOMEM));
        return false;
      }
    }
  }
  return true;
}

bool TMuxer::NeedsGlobalHeader() const { return oc_->oformat->flags & AVFMT_GLOBALHEADER; }

// Slots are only appended, so the returned index is the declaration order, which becomes the
// output stream order.
int TMuxer::Declare(const AVStream* from) {
  slots_.emplace_back();
  if (from) keep::StreamTags(&slots_.back().metadata, from->metadata);
  return static_cast<int>(slots_.size()) - 1;
}

// A cover's slot is filled at once from the input stream. Its attached picture is referenced for
// writing after the header. If that reference fails, the slot is dropped and no stream is made for
// it.
int TMuxer::DeclareCover(const AVStream* cover) {
  const int slot = Declare();
  Slot& s = slots_[slot];
  av_dict_copy(&s.metadata, cover->metadata, 0);
  Settle(slot, cover->codecpar, cover->time_base, "");
  // The codec tag is cleared, as in FillCopy, so that the output container chooses its own.
  if (s.params) s.params->codec_tag = 0;
  s.disposition = AV_DISPOSITION_ATTACHED_PIC;
  s.picture = av::MakePacket();
  if (av_packet_ref(s.picture.get(), &cover->attached_pic) < 0) {
    s.picture.reset();
    s.state = Slot::Dropped;
  }
  return slot;
}

void TMuxer::AddTag(int slot, const std::string& key, const std::string& value) {
  // With AV_DICT_MULTIKEY an earlier value of the same key is not replaced, so two "comment" tags
  // both stay.
  av_dict_set(&slots_[slot].metadata, key.c_str(), value.c_str(), AV_DICT_MULTIKEY);
}

void TMuxer::KeepTags(const AVDictionary* input) {
  // The dictionary set in Create is freed first, so the record's values are not applied twice.
  av_dict_free(&oc_->metadata);
  keep::GlobalTags(&oc_->metadata, input, plan_->metadata);
}

int TMuxer::KeepChapters(const AVFormatContext* input, int64_t zeroUs, int64_t startUs, int64_t lengthUs) {
  return keep::CopyChapters(input, oc_, zeroUs, startUs, lengthUs);
}

// Marks the slot filled and stores a copy of the parameters. A null copy after failed allocation
// is left for WriteHeader to report as out of memory. A non-empty language overwrites any language
// tag taken from the input stream.
TMuxer::Slot& TMuxer::Settle(int slot, const AVCodecParameters* par, AVRational timeBase,
                             const std::string& language) {
  Slot& s = slots_[slot];
  s.state = Slot::Filled;
  s.params = NewParams();
  if (s.params) avcodec_parameters_copy(s.params.get(), par);
  s.timeBase = timeBase;
  if (!language.empty()) av_dict_set(&s.metadata, "language", language.c_str(), 0);
  return s;
}

// The parameters and the time base come from the opened encoder. A frame rate is kept only for
// video.
void TMuxer::Fill(int slot, const AVCodecContext* encoder, const std::string& language) {
  auto par = NewParams();
  if (par) avcodec_parameters_from_context(par.get(), encoder);
  Slot& s = Settle(slot, par.get(), encoder->time_base, language);
  if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) s.frameRate = encoder->framerate;
  // MPEG program streams size their buffers from the encoder's VBV buffer.
  for (int i = 0; i < encoder->nb_coded_side_data; ++i) {
    const AVPacketSideData& sd = encoder->coded_side_data[i];
    s.sideData.emplace_back(sd.type, std::vector<uint8_t>(sd.data, sd.data + sd.size));
  }
}

// For a stream copied without re-encoding, all input tags are copied before Settle, so a language
// argument set in Settle overrides the input's own.
void TMuxer::FillCopy(int slot, const AVStream* input, const std::string& language) {
  Slot& s = slots_[slot];
  av_dict_copy(&s.metadata, input->metadata, 0);
  Settle(slot, input->codecpar, input->time_base, language);
  if (s.params) s.params->codec_tag = 0;  // the output container picks its own tag
}

// A dropped slot gets no stream in WriteHeader, and WriteNow ignores its packets.
void TMuxer::Drop(int slot) { slots_[slot].state = Slot::Dropped; }

// Waiting slots block the header. With no slots at all this is true.
bool TMuxer::AllSettled() const {
  for (const Slot& s : slots_)
    if (s.state == Slot::Waiting) return false;
  return true;
}

// Streams are created in slot order here, so that the output's stream order
// does not depend on which encoder happened to open first.
bool TMuxer::WriteHeader(std::string* error) {
  for (Slot& s : slots_) {
    // Slots still waiting or dropped are skipped, so they get no stream.
    if (s.state != Slot::Filled) continue;
    AVStream* st = avformat_new_stream(oc_, nullptr);
    // A slot whose parameters could not be allocated is reported as out of memory.
    if (!st || !s.params || avcodec_parameters_copy(st->codecpar, s.params.get()) < 0) {
      *error = av::ErrorText(AVERROR(ENOMEM));
      return false;
    }
    st->time_base = s.timeBase;
    st->disposition = s.disposition;
    st->sample_aspect_ratio = s.params->sample_aspect_ratio;
    if (s.frameRate.num > 0) st->avg_frame_rate = s.frameRate;
    // Ownership of the dictionary moves to the stream. Nulling the slot's pointer keeps the
    // destructor from freeing it a second time.
    st->metadata = s.metadata;
    s.metadata = nullptr;
    for (const auto& [type, bytes] : s.sideData) {
      // If allocating a piece of side data fails, that piece is left out without failing the
      // header.
      uint8_t* data = av_stream_new_side_data(st, type, bytes.size());
      if (data) std::copy(bytes.begin(), bytes.end(), data);
    }
    s.params.reset();
    s.stream = st;
  }
  // When every slot was dropped there is no stream to write, and the conversion fails here.
  if (oc_->nb_streams == 0) {
    *error = "Nothing was converted: no picture or sound could be decoded from the input";
    return false;
  }
  const int ret = avformat_write_header(oc_, nullptr);
  if (ret < 0) {
    *error = "Could not write the header of the output file: " + WriteError(ret);
    return false;
  }
  // From now on Write passes packets straight to WriteNow instead of queueing them.
  headerWritten_ = true;
  // Covers first: some muxers hold the sound back until they have them.
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.picture || !s.stream) continue;
    // A cover's one packet is placed at time zero with no duration, ahead of all sound.
    s.picture->pts = s.picture->dts = 0;
    s.picture->duration = 0;
    // WriteNow has already set *error when it fails.
    if (WriteNow(static_cast<int>(i), s.picture.get(), s.timeBase, error) < 0) return false;
    s.picture.reset();
  }
  // Queued packets go out in arrival order, each rescaled from the time base it was queued with.
  for (Pending& p : queue_) {
    if (WriteNow(p.slot, p.pkt.get(), p.timeBase, error) < 0) return false;
  }
  queue_.clear();
  return true;
}

// Before the header, pkt is only referenced into the queue and stays the caller's. After the
// header, av_interleaved_write_frame takes the packet's data. A failed reference returns
// av_packet_ref's negative code as it is.
int TMuxer::Write(int slot, AVPacket* pkt, AVRational timeBase, std::string* error) {
  if (!headerWritten_) {
    av::PacketPtr copy = av::MakePacket();
    const int ret = av_packet_ref(copy.get(), pkt);
    if (ret < 0) return ret;
    queue_.push_back({slot, std::move(copy), timeBase});
    return 0;
  }
  return WriteNow(slot, pkt, timeBase, error);
}

// Times are rescaled from the caller's time base to the stream's. For example, pts 44100 in
// 1/44100 becomes 1000 in 1/1000.
int TMuxer::WriteNow(int slot, AVPacket* pkt, AVRational timeBase, std::string* error) {
  AVStream* st = slots_[slot].stream;
  // A dropped slot has no stream, so its packets are accepted and discarded with success.
  if (!st) return 0;  // a dropped stream
  pkt->stream_index = st->index;
  av_packet_rescale_ts(pkt, timeBase, st->time_base);
  const int ret = av_interleaved_write_frame(oc_, pkt);
  if (ret < 0) {
    *error = "Error writing the output file: " + WriteError(ret);
    return ret;
  }
  return 0;
}

std::string TMuxer::WriteError(int err) const {
  // The I/O context keeps the first write error, which says more (a full
  // disk, a file-size limit) than what the muxer passes on.
  if (oc_ && oc_->pb && oc_->pb->error < 0) err = oc_->pb->error;
  return av::ErrorText(err);
}

bool TMuxer::Finish(std::string* error) {
  int ret = av_write_trailer(oc_);
  // The flush pushes buffered bytes to the file. A write error the I/O context stored along the
  // way then fails the output, even after a successful trailer.
  if (ret >= 0 && oc_->pb) {
    avio_flush(oc_->pb);
    if (oc_->pb->error < 0) ret = oc_->pb->error;
  }
  if (ret < 0) {
    *error = "Could not finish the output file: " + WriteError(ret);
    return false;
  }
  if (oc_->pb) {
    // The position before closing is the fallback size. When stat of the temporary file succeeds,
    // the size on disk replaces it.
    finalSize_ = avio_tell(oc_->pb);
    ret = avio_closep(&oc_->pb);
    if (ret < 0) {
      *error = "Could not finish the output file: " + av::ErrorText(ret);
      return false;
    }
    struct stat st {};
    if (stat(temp_.c_str(), &st) == 0) finalSize_ = st.st_size;
  }
  // This is set only after the trailer, the flush and the close all succeeded, and Commit requires
  // it.
  finished_ = true;
  return true;
}

bool TMuxer::Commit(std::string* error) {
  if (!finished_) {
    *error = "The output file is not complete";
    return false;
  }
  // Without a temporary file (AVFMT_NOFILE formats) there is nothing to move.
  if (temp_.empty()) {
    committed_ = true;
    return true;
  }
  // rename replaces an existing file at the output path. A failure leaves the temporary file,
  // which Discard then removes.
  if (rename(temp_.c_str(), plan_->path.c_str()) != 0) {
    *error = "Could not move the output into place as \"" + plan_->path + "\": " + av::ErrorText(AVERROR(errno));
    return false;
  }
  committed_ = true;
  return true;
}

// Can run more than once: oc_ is nulled and temp_ cleared, so a second call does nothing.
void TMuxer::Discard() {
  if (oc_) {
    if (oc_->pb) avio_closep(&oc_->pb);
    avformat_free_context(oc_);
    oc_ = nullptr;
  }
  if (!committed_ && !temp_.empty()) {
    temp_files::Remove(temp_);
    temp_.clear();
  }
}

// After Finish this is the final size. Before Create, or without a file, it is 0. A negative
// position from avio_tell is clamped to 0.
int64_t TMuxer::BytesWritten() const {
  if (finished_) return finalSize_;
  if (!oc_ || !oc_->pb) return 0;
  return std::max<int64_t>(avio_tell(oc_->pb), 0);
}
