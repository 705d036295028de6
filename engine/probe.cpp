/*
 * Keeps the facts of one probed input behind a private Impl. LoadFile opens the file, and Describe
 * fills in the stream info, the text and the size. The opened input is kept until HandOverAnalysed
 * passes it on. Close resets everything but the last error text.
 */
#include "engine/probe.h"

#include <filesystem>
#include <system_error>

#include "engine/input_reuse.h"
#include "engine/media_input.h"

struct TFFProbe::Impl {
  bool loaded = false;
  TFileStreamInfo info;
  int64_t size = 0;
  std::string text;
  std::string error;
  media::TAnalysedInput analysed;  // the last LoadFile's, until handed over
};

TFFProbe::TFFProbe() : d_(std::make_unique<Impl>()) {}
TFFProbe::~TFFProbe() = default;

bool TFFProbe::LoadFile(const std::string& fileName, const std::string& formatName) {
  // The previous analysed input is moved out before Close wipes it, and is offered to OpenInput
  // through request.analysed.
  media::TAnalysedInput earlier = std::move(d_->analysed);
  Close();
  media::OpenRequest request;
  request.path = fileName;
  request.formatName = formatName;
  request.analysed = &earlier;
  av::InputFormatPtr ic = media::OpenInput(request, &d_->error);
  if (!ic) return false;
  Describe(ic.get(), fileName);
  // Set after Describe, because Describe's Close resets the analysed field too.
  d_->analysed = media::TAnalysedInput(std::move(ic), fileName, formatName);
  return true;
}

void TFFProbe::Describe(const AVFormatContext* ic, const std::string& fileName) {
  Close();
  d_->info = media::DescribeStreams(ic);
  d_->text = media::InfoText(ic, fileName);
  std::error_code ec;
  const auto size = std::filesystem::file_size(fileName, ec);
  // When the filesystem cannot tell the size, the I/O context's size is used instead; no context
  // or a negative size gives 0.
  d_->size = ec ? std::max<int64_t>(ic->pb ? avio_size(ic->pb) : 0, 0) : static_cast<int64_t>(size);
  d_->loaded = true;
  d_->error.clear();
}

void TFFProbe::HandOverAnalysed(media::TAnalysedInput* to) { *to = std::move(d_->analysed); }

void TFFProbe::Close() {
  // The error text survives the reset, so a failed LoadFile still reports it; Describe clears it
  // itself on success.
  const std::string error = std::move(d_->error);
  *d_ = Impl{};
  d_->error = error;
}

bool TFFProbe::Loaded() const { return d_->loaded; }
const TFileStreamInfo& TFFProbe::FileStreamInfo() const { return d_->info; }
int64_t TFFProbe::FileSize() const { return d_->size; }
std::string TFFProbe::FileInfoText() const { return d_->text; }
const std::string& TFFProbe::LastErrMsg() const { return d_->error; }
