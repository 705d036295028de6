/*
 * Estimates output bytes as the input's duration times the summed bits per second, divided by
 * eight, plus the format's per-second and fixed overhead. The row is decoded to a format whose
 * catalogue model gives default rates and the kind of sound; the row's own settings override them.
 * EstimateText and EstimateQueue build on EstimateOutputSize.
 */
#include "queue/size_estimate.h"

#include <charconv>
#include <cmath>

#include "catalogue/formats.h"
#include "catalogue/output_sizes.h"
#include "queue/entry.h"
#include "queue/entry_fields.h"
#include "queue/texts.h"

namespace queue {
namespace {

using catalogue::SoundSize;

int ReadPositive(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  // A non-number or a value of 0 or less gives 0, which callers treat as "take the input's own
  // value".
  return ec == std::errc() && p == end && value > 0 ? value : 0;
}

// Lossless sound compresses to about this share of its samples (music; a
// silence far less, noise hardly at all).
constexpr double kLosslessShare = 0.55;

}  // namespace

std::optional<SizeEstimate> EstimateOutputSize(const Row& row, const SourceFacts& facts) {
  if (facts.durationUs <= 0 || (!facts.video && !facts.audio)) return std::nullopt;
  const auto format = DecodeEntry(row);
  if (!format) return std::nullopt;
  const int code = catalogue::FormatCode(catalogue::GroupOfCategory(format->category), format->format);
  const catalogue::OutputSizeModel* model = catalogue::OutputSizeModelFor(code);
  const catalogue::WorkingFields w = SettingsOfRow(row);
  const double seconds = static_cast<double>(facts.durationUs) / 1e6;
  SizeEstimate e;
  // Without a model the estimate is rough and sound is sized by bit rate, so only the row's own
  // rates can give a number.
  e.rough = model == nullptr;
  double bitsPerSecond = 0;

  if (facts.video && !w.Video_DisableVideo) {
    // A positive bit rate in the row wins over the model's; when neither is positive there is no
    // estimate.
    const int64_t rate = w.Video_VideoBitrate > 0 ? w.Video_VideoBitrate : model ? model->videoBitRate : 0;
    if (rate <= 0) return std::nullopt;  // quality mode, or the encoder's own choice
    bitsPerSecond += static_cast<double>(rate);
  }
  if (facts.audio) {
    const SoundSize sound = model ? model->sound : SoundSize::BitRate;
    if (sound == SoundSize::Pcm16 || sound == SoundSize::Lossless) {
      const int rate = ReadPositive(w.Video_AudioSampleRate) ? ReadPositive(w.Video_AudioSampleRate) : facts.sampleRate;
      const int channels = ReadPositive(w.Video_AudioChannels) ? ReadPositive(w.Video_AudioChannels) : facts.channels;
      if (rate <= 0 || channels <= 0) return std::nullopt;
      // 44100 Hz stereo gives 16 × 44100 × 2 = 1,411,200 bit/s; lossless counts 55 % of that,
      // 776,160 bit/s.
      const double pcm = 16.0 * rate * channels;
      bitsPerSecond += sound == SoundSize::Pcm16 ? pcm : pcm * kLosslessShare;
      e.rough |= sound == SoundSize::Lossless;
    } else {
      const int64_t rate = w.Video_AudioBitrate > 0 ? w.Video_AudioBitrate : model ? model->audioBitRate : 0;
      if (rate <= 0) return std::nullopt;
      bitsPerSecond += static_cast<double>(rate);
      e.rough |= sound == SoundSize::Variable;
    }
  }
  // 1,000,000 bit/s video plus 128,000 bit/s audio over 60 s gives 1,128,000 × 60 / 8 = 8,460,000
  // bytes before overhead.
  double bytes = bitsPerSecond * seconds / 8.0;
  if (model) bytes += static_cast<double>(model->extraBytesPerSecond) * seconds + model->extraBytes;
  e.bytes = static_cast<int64_t>(std::llround(bytes));
  return e;
}

std::string EstimateText(const SizeEstimate& e) {
  if (!e.rough) return "≈" + SizeText(e.bytes);
  // 12,900,000 bytes is 12.30 MB, 123 tenths, back to 12,897,484 bytes, shown "≈12.3MB"; the max
  // keeps even a tiny file at "≈0.1MB".
  const int64_t tenths = std::llround(static_cast<double>(e.bytes) / (1024.0 * 1024.0) * 10.0);
  return "≈" + SizeText(std::max<int64_t>(tenths, 1) * 1024 * 1024 / 10);
}

QueueEstimate EstimateQueue(const Queue& q) {
  QueueEstimate total;
  for (int i = 0; i < q.Count(); ++i) {
    if (const auto e = EstimateOutputSize(q.RowAt(i), q.FactsAt(i))) {
      total.bytes += e->bytes;
      total.rough |= e->rough;
    } else {
      // Entries without an estimate add nothing to the bytes; the total is rough when any one
      // estimate is.
      ++total.without;
    }
  }
  return total;
}

}  // namespace queue
