/*
 * Checks the queue's output-size estimate. Each test builds a queue row for a catalogue format at
 * its default choices and pairs it with facts about the source. It then compares what
 * EstimateOutputSize returns with the bytes the format's rates imply plus what the format's size
 * model adds. Further tests cover when no estimate is given, how EstimateText writes one, and how
 * EstimateQueue sums a queue while counting the entries that have none.
 */
#include "queue/size_estimate.h"

#include <gtest/gtest.h>

#include "catalogue/formats.h"
#include "catalogue/output_sizes.h"
#include "queue/entry.h"

namespace {

// An entry of the format with the selection code, at its default choices.
queue::Row RowOf(int selectionCode) {
  // The result is dereferenced without a check, so the selection code must be one the catalogue
  // knows.
  const auto entry = catalogue::FindBySelectionCode(selectionCode);
  queue::FormatChoice f{entry->category->position, entry->format->index,
                        catalogue::DefaultChoices(entry->formatCode())};
  queue::Row r;
  r[queue::colInputFile] = "/in.avi";
  r[queue::colOutputFile] = "in.out";
  // The input and output names are set before the format columns are written, so the row carries
  // both when it is estimated.
  queue::WriteFormat(f, *queue::SettingsOf(f), r);
  return r;
}

// The first field is the length in microseconds, so 10'000'000 is 10 s. Then come picture, sound,
// the channel count and the sample rate.
constexpr queue::SourceFacts kClip{10'000'000, true, true, 2, 44100};   // 10 s, picture and sound
constexpr queue::SourceFacts kSound{10'000'000, false, true, 1, 22050};  // 10 s of sound only

// Follows the format's size model: the per-second extra times the length, plus the fixed extra,
// truncated toward zero. For example, 100 bytes/s over 10 s plus 500 gives 1500.
int64_t Extra(int formatCode, double seconds) {
  const catalogue::OutputSizeModel* m = catalogue::OutputSizeModelFor(formatCode);
  return static_cast<int64_t>(m->extraBytesPerSecond * seconds + m->extraBytes);
}

}  // namespace

// The WAV row's stream bytes come from the format's own output of 48 kHz, two channels and two
// bytes per sample, not from the 22050 Hz mono source: 10 × 48000 × 2 × 2 = 1 920 000.
TEST(SizeEstimate, DurationTimesTheEntrysRatesPlusWhatItsFormatAdds) {
  const struct {
    const char* what;
    int selectionCode;
    queue::SourceFacts facts;
    int64_t streamBytes;  // duration x the rates the estimate should take
    bool rough;
  } cases[] = {
      {"MP3 at 128 kbps", 100, kClip, 10 * 128000 / 8, false},
      {"AVI: video 816 kbps and sound 128 kbps", 200, kClip, 10 * (816000 + 128000) / 8, false},
      {"AVI of a sound file: no picture to encode", 200, kSound, 10 * 128000 / 8, false},
      {"AVI of a silent film: no sound to encode", 200, {10'000'000, true, false, 0, 0}, 10 * 816000 / 8, false},
      {"WAV: 48 kHz stereo samples whatever the source", 102, kSound, 10 * 48000 * 2 * 2, false},
      {"FLAC: about half of its 48 kHz samples, rough", 110, kClip, static_cast<int64_t>(10 * 48000 * 2 * 2 * 0.55), true},
      {"OGG: a loosely followed rate, rough", 105, kClip, 10 * 128000 / 8, true},
  };
  for (const auto& c : cases) {
    const queue::Row row = RowOf(c.selectionCode);
    const auto e = queue::EstimateOutputSize(row, c.facts);
    ASSERT_TRUE(e) << c.what;
    const int code = catalogue::FindBySelectionCode(c.selectionCode)->formatCode();
    // The one-byte tolerance covers the truncation to whole bytes in Extra and in the estimate.
    EXPECT_NEAR(static_cast<double>(e->bytes), static_cast<double>(c.streamBytes + Extra(code, 10.0)), 1.0)
        << c.what;
    EXPECT_EQ(e->rough, c.rough) << c.what;
  }
}

// A negative length or default-constructed facts give no estimate.
TEST(SizeEstimate, NoEstimateWithoutALengthOrAFixedVideoRate) {
  EXPECT_FALSE(queue::EstimateOutputSize(RowOf(100), {-1, false, true, 2, 44100})) << "length unknown";
  EXPECT_FALSE(queue::EstimateOutputSize(RowOf(100), {})) << "nothing known of the input";
  // A video left to the encoder's quality mode has no rate to reckon with.
  queue::Row quality = RowOf(200);
  // A video bit rate of -1 leaves the video to the encoder's quality mode, so there is no rate to
  // multiply.
  quality[queue::colVideoBitrate] = "-1";
  EXPECT_FALSE(queue::EstimateOutputSize(quality, kClip));
  // kSound has no picture, so the missing video rate does not matter.
  EXPECT_TRUE(queue::EstimateOutputSize(quality, kSound)) << "unless there is no picture";
  queue::Row malformed = RowOf(100);
  malformed[queue::colSelectionCode] = "abc";
  // A selection code that is not a number gives no estimate rather than some guessed format.
  EXPECT_FALSE(queue::EstimateOutputSize(malformed, kClip));
}

// 1572864 bytes is exactly 1.5 MB of 1048576 bytes. 12 939 428 bytes is about 12.34 MB, shown with
// two decimals, but with one when rough. 1000 bytes is under 0.001 MB, yet the text still shows
// 0.1MB.
TEST(SizeEstimate, TheTextMarksAnEstimateAndARoughOneClaimsLessPrecision) {
  EXPECT_EQ(queue::EstimateText({1572864, false}), "≈1.5MB");
  EXPECT_EQ(queue::EstimateText({12'939'428, false}), "≈12.34MB");
  EXPECT_EQ(queue::EstimateText({12'939'428, true}), "≈12.3MB");
  EXPECT_EQ(queue::EstimateText({1000, true}), "≈0.1MB") << "never nothing";
}

// The third entry has default facts and so no estimate. It adds nothing to the total and counts as
// the one without. MP3 and WAV are not rough, so neither is the total.
TEST(SizeEstimate, TheQueueTotalAddsTheEstimatesAndCountsTheEntriesWithout) {
  queue::Queue q;
  q.Append(RowOf(100), kClip);
  q.Append(RowOf(102), kSound);
  q.Append(RowOf(100), {});
  const queue::QueueEstimate t = queue::EstimateQueue(q);
  EXPECT_EQ(t.bytes, queue::EstimateOutputSize(q.RowAt(0), kClip)->bytes +
                         queue::EstimateOutputSize(q.RowAt(1), kSound)->bytes);
  EXPECT_EQ(t.without, 1);
  EXPECT_FALSE(t.rough);
}
