// Estimated output sizes against real outputs: every format of the catalogue
// converts one generated clip at its default choices, in one batch, and each
// output's size is set beside the estimate the queue showed before the start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "catalogue/formats.h"
#include "queue/add_file.h"
#include "queue/output_name.h"
#include "queue/size_estimate.h"
#include "run/task_rebuild.h"
#include "tests/engine/engine_harness.h"
#include "tests/engine/test_media.h"

namespace {

// Adds files as the window does, with the format set before each add.
class Host final : public queue::AddHost {
 public:
  Host(TFFmpegVCL& engine, std::string folder) : engine_(engine), folder_(std::move(folder)) {}
  TFFmpegVCL& Engine() override { return engine_; }
  queue::Queue& Entries() override { return queue; }
  catalogue::WorkingFields& Working() override { return working_; }
  void Log(const std::string&) override {}
  queue::FormatChoice CurrentFormat() override { return format; }
  std::string OutputFolder() override { return folder_; }
  bool OverwriteOutput() override { return false; }
  void SetTrantNumber(int) override {}
  void SetPreviewFile(const std::string&) override {}
  void EntryAdded() override {}
  std::string LibraryFolder() override { return {}; }

  queue::Queue queue;
  queue::FormatChoice format;

 private:
  TFFmpegVCL& engine_;
  catalogue::WorkingFields working_;
  std::string folder_;
};

// A picture with detail in motion and pink-noise sound: content the encoders
// spend their bit rates on, unlike a still test card.
std::string SizeClip() {
  const std::string path = testmedia::Dir() + "/size-clip.mkv";
  if (!std::filesystem::exists(path) &&
      !testmedia::Ffmpeg("-f lavfi -i mandelbrot=size=320x240:rate=25,trim=duration=6 "
                         "-f lavfi -i anoisesrc=d=6:c=pink:r=44100:a=0.3 -ac 2 "
                         "-c:v libx264 -qp 0 -preset ultrafast -c:a pcm_s16le '" + path + "'"))
    ADD_FAILURE() << "could not make the clip";
  return path;
}

}  // namespace

TEST(OutputSize, EveryFormatsEstimateMeetsItsRealOutputAndFixedRatesWithinTenPercent) {
  harness::Engine h;
  const std::string out = testmedia::FreshDir("sizes");
  Host host(h.engine, out);
  ASSERT_TRUE(queue::LoadEngine(host));
  const std::string clip = SizeClip();
  for (const catalogue::Entry& e : catalogue::AllFormats()) {
    host.format = {e.category->position, e.format->index, catalogue::DefaultChoices(e.formatCode())};
    ASSERT_EQ(queue::AddFile(host, clip), queue::AddResult::Added) << e.format->title;
  }
  std::vector<std::optional<queue::SizeEstimate>> estimates;
  for (int i = 0; i < host.queue.Count(); ++i)
    estimates.push_back(queue::EstimateOutputSize(host.queue.RowAt(i), host.queue.FactsAt(i)));
  const run::Rebuild r = run::RebuildTasks(host.queue, h.engine, {out, false}, queue::ClashRule::Number);
  ASSERT_TRUE(r.refused.empty());
  ASSERT_TRUE(h.Run(2));

  std::printf("%-6s %-44s %12s %12s %8s\n", "code", "format", "estimate", "real", "error");
  int fixed = 0;
  for (int i = 0; i < host.queue.Count(); ++i) {
    const std::string code = host.queue.Cell(i, queue::colSelectionCode);
    const std::string file = queue::JoinPath(out, host.queue.Cell(i, queue::colOutputFile));
    std::error_code ec;
    const auto real = static_cast<int64_t>(std::filesystem::file_size(file, ec));
    ASSERT_FALSE(ec) << code << ": no output " << file;
    ASSERT_TRUE(estimates[i]) << code << ": every format of the catalogue has an estimate";
    const double error = static_cast<double>(estimates[i]->bytes) / static_cast<double>(real) - 1.0;
    const auto entry = catalogue::FindBySelectionCode(std::stoi(code));
    std::printf("%-6s %-44.44s %12lld %12lld %+7.1f%%%s\n", code.c_str(), entry ? entry->format->title.data() : "",
                static_cast<long long>(estimates[i]->bytes), static_cast<long long>(real), error * 100,
                estimates[i]->rough ? " (rough)" : "");
    if (estimates[i]->rough) {
      // Lossless and loosely followed rates: the right order of size.
      EXPECT_LT(std::fabs(error), 1.0) << code;
    } else {
      ++fixed;
      EXPECT_LE(std::fabs(error), 0.10) << code << " " << file;
    }
  }
  EXPECT_GE(fixed, 45) << "nearly every format has fixed rates";
}
