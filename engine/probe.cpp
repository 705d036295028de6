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
};

TFFProbe::TFFProbe() : d_(std::make_unique<Impl>()) {}
TFFProbe::~TFFProbe() = default;

bool TFFProbe::LoadFile(const std::string& fileName, const std::string& formatName) {
  Close();
  media::OpenRequest request;
  request.path = fileName;
  request.formatName = formatName;
  av::InputFormatPtr ic = media::OpenInput(request, &d_->error);
  if (!ic) return false;
  d_->info = media::DescribeStreams(ic.get());
  d_->text = media::InfoText(ic.get(), fileName);
  std::error_code ec;
  const auto size = std::filesystem::file_size(fileName, ec);
  d_->size = ec ? std::max<int64_t>(avio_size(ic->pb), 0) : static_cast<int64_t>(size);
  media::KeepForReuse(std::move(ic), fileName, formatName);
  d_->loaded = true;
  d_->error.clear();
  return true;
}

void TFFProbe::Close() {
  const std::string error = std::move(d_->error);
  *d_ = Impl{};
  d_->error = error;
}

bool TFFProbe::Loaded() const { return d_->loaded; }
const TFileStreamInfo& TFFProbe::FileStreamInfo() const { return d_->info; }
int64_t TFFProbe::FileSize() const { return d_->size; }
std::string TFFProbe::FileInfoText() const { return d_->text; }
const std::string& TFFProbe::LastErrMsg() const { return d_->error; }
