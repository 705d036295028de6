// Bad inputs and outputs: a clear failure, nothing lost, nothing left behind,
// the other tasks unharmed, no crash and no hang.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/engine/engine_harness.h"
#include "tests/engine/test_media.h"

namespace fs = std::filesystem;

namespace {

std::string Contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Runs input -> dir/name with the record; expects a failure whose text
// contains `reason`, and no file left but those that were there before.
void ExpectFailure(const std::string& input, const std::string& dir, const std::string& name,
                   const TOutputOptions& record, const std::string& reason) {
  const auto before = harness::FilesIn(dir);
  const harness::Converted c = harness::Convert(input, dir + "/" + name, record);
  ASSERT_TRUE(c.added) << c.refusal;
  EXPECT_FALSE(c.end.Finished);
  EXPECT_TRUE(c.end.Exception);
  EXPECT_NE(c.end.ExceptionMsg.find(reason), std::string::npos) << c.end.ExceptionMsg;
  EXPECT_EQ(harness::FilesIn(dir), before) << "a file was left behind or removed";
}

// As the ffmpeg tool and players do: everything the file holds is converted,
// and the log says where its data ended.
TEST(Safety, AnInputThatEndsBeforeItsAnnouncedLengthConvertsWhatItHolds) {
  const struct {
    std::string input;
    int format;
    std::string name;
    double holds;  // seconds of sound the input still holds, about
  } cases[] = {
      {testmedia::Truncated(), 1001, "index-first.mp4", 1.0},
      {testmedia::Truncated(), 100, "index-first.mp3", 1.0},
      {testmedia::FragmentedCut(), 1001, "fragmented.mp4", 2.0},
      {testmedia::TruncatedMp3(), 100, "half.mp3", 2.0},
      {testmedia::TruncatedMp3(), 104, "half.m4a", 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = testmedia::FreshDir("early");
    const harness::Converted r = harness::Convert(c.input, dir + "/" + c.name, harness::CatalogueRecord(c.format));
    ASSERT_TRUE(r.end.Finished) << r.end.ExceptionMsg;
    EXPECT_TRUE(r.Logged("Task 0: the input ")) << "no log line says where the input ended";
    const testmedia::Decoded d = testmedia::DecodeAll(dir + "/" + c.name);
    ASSERT_NE(d.Find("audio"), nullptr) << d.error;
    EXPECT_NEAR(d.Find("audio")->lastEnd / 1e6, c.holds, 0.5);
    EXPECT_EQ(d.Find("audio")->errors, 0);
    EXPECT_EQ(harness::FilesIn(dir), std::vector<std::string>{c.name});
  }
}

TEST(Safety, ASoundTrackShorterThanThePictureIsNoTruncation) {
  const std::string dir = testmedia::FreshDir("shortsound");
  const std::string input = dir + "/short-sound.mkv";
  ASSERT_TRUE(testmedia::Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=3 "
                                "-f lavfi -i sine=sample_rate=44100:duration=1 -c:v mpeg4 -c:a pcm_s16le '" + input + "'"));
  const harness::Converted c = harness::Convert(input, dir + "/sound.mp3", harness::CatalogueRecord(100));
  ASSERT_TRUE(c.end.Finished) << c.end.ExceptionMsg;
  EXPECT_NEAR(testmedia::DecodeAll(dir + "/sound.mp3").Find("audio")->lastEnd / 1e6, 1.0, 0.1);
}

TEST(Safety, AWavShorterThanItsHeaderConvertsTheSoundThereIs) {
  // FFmpeg takes the length of a WAV from the file when the header promises
  // more: the part that is there is a whole file of its own.
  const std::string dir = testmedia::FreshDir("shortwav");
  const harness::Converted c = harness::Convert(testmedia::TruncatedWav(), dir + "/half.mp3", harness::CatalogueRecord(100));
  ASSERT_TRUE(c.end.Finished) << c.end.ExceptionMsg;
  const testmedia::Decoded d = testmedia::DecodeAll(dir + "/half.mp3");
  ASSERT_NE(d.Find("audio"), nullptr);
  EXPECT_NEAR(d.Find("audio")->lastEnd / 1e6, 1.0, 0.1);
}

// Not "nothing could be decoded": the record asks for what is not there.
TEST(Safety, AStartOffsetBeyondTheEndFailsSayingSo) {
  TOutputOptions o = harness::CatalogueRecord(100);
  o.TimeStart = 5000000;
  ExpectFailure(testmedia::Tone(), testmedia::FreshDir("late-start"), "late.mp3", o,
                "The start offset 00:00:05 lies beyond the end of the input (00:00:02)");
}

TEST(Safety, AFailureNeverHarmsAFileAlreadyThere) {
  const std::string dir = testmedia::FreshDir("kept");
  const std::string out = dir + "/kept.mp3";
  std::ofstream(out) << "precious";
  ExpectFailure(testmedia::Undecodable(), dir, "kept.mp3", harness::CatalogueRecord(100), "Nothing was converted");
  EXPECT_TRUE(Contents(out) == "precious") << "the file there was overwritten";
}

TEST(Safety, ASuccessReplacesTheFileWhenOverwritingWasChosen) {
  const std::string dir = testmedia::FreshDir("replaced");
  const std::string out = dir + "/new.mp3";
  std::ofstream(out) << "old";
  const harness::Converted c = harness::Convert(testmedia::Tone(), out, harness::CatalogueRecord(100));
  ASSERT_TRUE(c.end.Finished) << c.end.ExceptionMsg;
  EXPECT_TRUE(testmedia::DecodeAll(out).opened);
  EXPECT_EQ(harness::FilesIn(dir), std::vector<std::string>{"new.mp3"});
}

// The work is written under a longer temporary name first; a name that uses
// all the room the folder gives must still come out under its own name.
TEST(Safety, AnOutputNameAsLongAsTheFolderTakesIsWritten) {
  std::string chinese;
  for (int i = 0; i < 83; ++i) chinese += "视";  // 249 bytes
  const std::string names[] = {chinese + ".mp3", std::string(251, 'a') + ".mp3"};
  for (const std::string& name : names) {
    const std::string dir = testmedia::FreshDir("long-name");
    const harness::Converted c = harness::Convert(testmedia::Tone(), dir + "/" + name, harness::CatalogueRecord(100));
    ASSERT_TRUE(c.added) << c.refusal;
    EXPECT_TRUE(c.end.Finished) << c.end.ExceptionMsg;
    EXPECT_EQ(harness::FilesIn(dir), std::vector<std::string>{name});
  }
}

TEST(Safety, AnOutputFolderThatCannotBeWrittenFailsTheTask) {
  const std::string dir = testmedia::FreshDir("nofolder");
  ExpectFailure(testmedia::Tone(), dir, "missing/out.mp3", harness::CatalogueRecord(100),
                "Cannot create the output file \"" + dir + "/missing/out.mp3\": No such file or directory");
  const harness::Converted proc = harness::Convert(testmedia::Tone(), "/proc/qv-out.mp3", harness::CatalogueRecord(100));
  ASSERT_TRUE(proc.added);
  EXPECT_TRUE(proc.end.Exception);
  EXPECT_NE(proc.end.ExceptionMsg.find("Cannot create the output file"), std::string::npos) << proc.end.ExceptionMsg;
}

TEST(Safety, AFolderWithoutWritePermissionFailsTheTask) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string dir = testmedia::FreshDir("readonly");
  chmod(dir.c_str(), 0555);
  ExpectFailure(testmedia::Tone(), dir, "out.mp3", harness::CatalogueRecord(100), "Permission denied");
  chmod(dir.c_str(), 0755);
}

TEST(Safety, AFileSizeLimitFailsTheWriteInsteadOfKillingTheProcess) {
  const std::string dir = testmedia::FreshDir("fsize");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 64 * 1024;  // the WAV of two seconds needs six times more
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const harness::Converted c = harness::Convert(testmedia::Tone(), dir + "/big.wav", harness::CatalogueRecord(102));
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_TRUE(c.added);
  EXPECT_TRUE(c.end.Exception);
  EXPECT_NE(c.end.ExceptionMsg.find("File too large"), std::string::npos) << c.end.ExceptionMsg;
  EXPECT_TRUE(harness::FilesIn(dir).empty());
}

// A damaged stretch in the middle is skipped, with a line in the log; what
// comes after it is converted too.
TEST(Safety, ADamagedStretchIsSkippedAndTheRestConverted) {
  const std::string dir = testmedia::FreshDir("damaged");
  const std::string input = dir + "/damaged.mkv";
  std::string bytes = Contents(testmedia::Clip());
  ASSERT_GT(bytes.size(), 40000u);
  for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 20000; i += 7) bytes[i] = char(i * 31);
  std::ofstream(input, std::ios::binary) << bytes;
  const std::string out = dir + "/out.mp4";
  const harness::Converted c = harness::Convert(input, out, harness::CatalogueRecord(1001));
  ASSERT_TRUE(c.added) << c.refusal;
  ASSERT_TRUE(c.end.Finished) << c.end.ExceptionMsg;
  EXPECT_TRUE(c.Logged("Task 0: damaged data")) << "no log line tells of the damage";
  const testmedia::Decoded d = testmedia::DecodeAll(out);
  ASSERT_NE(d.Find("video"), nullptr);
  EXPECT_GT(d.Find("video")->lastEnd / 1e6, 1.8) << "the part after the damage is missing";
  EXPECT_EQ(harness::FilesIn(dir), (std::vector<std::string>{"damaged.mkv", "out.mp4"}));
}

TEST(Safety, APictureTooLargeForRealMediaFailsClearly) {
  // Noise keeps even the coarsest RealVideo picture above the 64 KB that
  // RealMedia stores of one picture.
  const std::string dir = testmedia::FreshDir("rm");
  const std::string input = dir + "/noise.mkv";
  ASSERT_TRUE(testmedia::Ffmpeg("-f lavfi -i \"nullsrc=s=640x400:r=25:d=0.12,geq=lum='random(1)*255':cb=128:cr=128\" "
                                "-c:v mpeg4 -q:v 2 '" + input + "'"));
  const auto record = harness::CatalogueRecord(14, {{catalogue::ChoiceKind::Resolution, "2560*1600"}});
  ExpectFailure(input, dir, "noise.rm", record, "more than the rm format can hold (65535)");
}

TEST(Safety, ABadInputAmongGoodOnesFailsAloneInTheBatch) {
  const std::string dir = testmedia::FreshDir("mixed");
  harness::Engine e;
  ASSERT_EQ(e.Add(testmedia::Tone(), dir + "/a.mp3", harness::CatalogueRecord(100)), 0);
  ASSERT_EQ(e.Add(testmedia::Undecodable(), dir + "/b.mp3", harness::CatalogueRecord(100)), 1);
  ASSERT_EQ(e.Add(testmedia::Surround(), dir + "/c.mp3", harness::CatalogueRecord(100)), 2);
  ASSERT_TRUE(e.Run(2));
  EXPECT_TRUE(e.EndOf(0).Finished);
  EXPECT_TRUE(e.EndOf(1).Exception);
  EXPECT_TRUE(e.EndOf(2).Finished);
  EXPECT_EQ(harness::FilesIn(dir), (std::vector<std::string>{"a.mp3", "c.mp3"}));
}

TEST(Safety, AnInputReplacedByNonMediaAfterItWasAddedFailsClearly) {
  struct Case {
    const char* name;
    bool (*replace)(const std::string& path);
    const char* error;
  } cases[] = {
      {"text", [](const std::string& p) { return (std::ofstream(p, std::ios::trunc) << "no longer sound").good(); },
       "Invalid data found when processing input"},
      // A worker that opened a pipe would wait for a writer beyond any stop.
      {"pipe", [](const std::string& p) { return fs::remove(p) && testmedia::MakePipe(p); },
       "Not a regular file: a pipe, a socket or a device cannot be read as media"},
  };
  for (const Case& c : cases) {
    const std::string dir = testmedia::FreshDir("replaced-input");
    const std::string input = dir + "/in.wav";
    fs::copy_file(testmedia::Tone(), input);
    harness::Engine e;
    ASSERT_EQ(e.Add(input, dir + "/out.mp3", harness::CatalogueRecord(100)), 0) << c.name;
    ASSERT_TRUE(c.replace(input)) << c.name;
    ASSERT_TRUE(e.Run(1)) << c.name;
    EXPECT_TRUE(e.EndOf(0).Exception) << c.name;
    EXPECT_EQ(e.EndOf(0).ExceptionMsg, c.error) << c.name;
    EXPECT_EQ(harness::FilesIn(dir), std::vector<std::string>{"in.wav"}) << c.name;
  }
}

}  // namespace
