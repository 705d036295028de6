#include "queue/entry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "catalogue/formats.h"
#include "queue/entry_fields.h"
#include "queue/output_name.h"
#include "tests/support/temp_dir.h"

using namespace queue;

namespace {

// The format at a selection code with its default choices.
FormatChoice Format(int selectionCode) {
  const auto e = catalogue::FindBySelectionCode(selectionCode);
  return {e->category->position, e->format->index, catalogue::DefaultChoices(e->formatCode())};
}

class Entry : public ::testing::Test {
 protected:
  // An entry as an add leaves it: input, output name, format with defaults.
  void Add(const std::string& input, const std::string& output, int selectionCode) {
    Row r;
    r[colInputFile] = input;
    r[colOutputFile] = output;
    const FormatChoice f = Format(selectionCode);
    WriteFormat(f, *SettingsOf(f), r);
    q.Append(r);
    q.StorePair(q.NextFreePair(), {}, {});
  }
  std::string Cell(int row, Column c) const { return q.Cell(row, c); }

  TempDir dir;
  Queue q;
  OutputNaming naming{dir.path().string(), false};
};

}  // namespace

TEST_F(Entry, DecodesItsFormatAndChoicesOrNothingWhenMalformed) {
  Add("/in/a.avi", "a.mkv", 205);
  q.SetCell(0, colChoices, "010203040505");
  const auto f = DecodeEntry(q.RowAt(0));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->category, 1);
  EXPECT_EQ(f->format, 5);
  EXPECT_EQ(f->choices.text[int(catalogue::ChoiceKind::Resolution)], "128*96");
  EXPECT_EQ(f->choices.text[int(catalogue::ChoiceKind::Scaling)], "宽屏视频47:20模式");
  const struct {
    const char* code;
    const char* choices;
  } bad[] = {{"", "000010000004"},       {"1oo", "000010000004"}, {"100", "0010000904"},
             {"205", "010203040506"},  // S1 has no position 6
             {"199", "000010000004"},  // category 0 has 13 formats
             {"9900", "000000000000"}};  // no such category
  for (const auto& b : bad) {
    Row r = q.RowAt(0);
    r[colSelectionCode] = b.code;
    r[colChoices] = b.choices;
    EXPECT_FALSE(DecodeEntry(r)) << b.code << " " << b.choices;
  }
}

TEST_F(Entry, AFormatChangeGivesTheWholeNewProfileWithTheChoicesShown) {
  struct Case {
    int from, to;
    const char* name;
    const char* videoCodec;
    const char* audioCodec;
    const char* sampleRate;
    const char* target;
  } cases[] = {
      {213, 200, "clip.avi", "mpeg4", "libmp3lame", "44100", ""},  // VCD -> AVI: no disc target left
      {112, 102, "clip.wav", "", "", "48000", ""},                 // AMR -> WAV: no AMR encoder left
      {100, 104, "clip.m4a", "", "", "44100", ""},                 // MP3 -> M4A: no MP3 encoder left
      {400, 203, "clip.mov", "", "libfaac", "48000", ""},          // iPod -> MOV: no x264, no 320*240
      {200, 211, "clip.mpg", "", "", "44100", "dvd"},              // AVI -> DVD: the lists' 44100 over the profile
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    q.Clear();
    Add("/in/clip.mp4", "clip" + catalogue::ExtensionFromTitle(catalogue::FindBySelectionCode(c.from)->format->title),
        c.from);
    ASSERT_TRUE(ApplyFormat(q, 0, Format(c.to), naming));
    EXPECT_EQ(Cell(0, colOutputFile), c.name);
    EXPECT_EQ(Cell(0, colSelectionCode), std::to_string(c.to));
    EXPECT_EQ(Cell(0, colVideoCodec), c.videoCodec);
    EXPECT_EQ(Cell(0, colAudioCodec), c.audioCodec);
    EXPECT_EQ(Cell(0, colSampleRate), c.sampleRate);
    EXPECT_EQ(Cell(0, colTargetType), c.target);
    // The entry is now what an add of this format gives.
    Row fresh = q.RowAt(0);
    WriteFormat(Format(c.to), *SettingsOf(Format(c.to)), fresh);
    EXPECT_EQ(q.RowAt(0), fresh);
    EXPECT_EQ(q.OO1[0].FileName, naming.folder + "/" + c.name);
  }
  // Positions that name no format change nothing.
  const Row before = q.RowAt(0);
  EXPECT_FALSE(ApplyFormat(q, 0, FormatChoice{2, 9, {}}, naming));
  EXPECT_EQ(q.RowAt(0), before);
}

TEST_F(Entry, AFormatChangeNumbersANewNameThatIsTakenUnlessOverwriting) {
  dir.Write("song.wav", "an earlier result");
  dir.Write("song.flac", "another");
  Add("/in/song.mp3", "song.mp3", 100);
  Add("/in/other.mp3", "song.ogg", 100);
  ApplyFormat(q, 0, Format(102), naming);  // WAV: exists
  EXPECT_EQ(Cell(0, colOutputFile), "song_1.wav");
  ApplyFormat(q, 0, Format(105), naming);  // OGG: the other entry's name
  EXPECT_EQ(Cell(0, colOutputFile), "song_1.ogg") << "song_1.ogg is free";
  ApplyFormat(q, 1, Format(110), {naming.folder, true});  // FLAC, overwriting: kept
  EXPECT_EQ(Cell(1, colOutputFile), "song.flac");
  // The same extension is no new name: nothing is tested.
  ApplyFormat(q, 1, Format(110), naming);
  EXPECT_EQ(Cell(1, colOutputFile), "song.flac");
}

TEST_F(Entry, AChoiceWritesItsPositionAndTheValueItStandsFor) {
  Add("/in/clip.mp4", "clip.mpg", 206);  // MPEG-1: 320*240 and 25.00 by default
  EXPECT_EQ(Cell(0, colFrameSize), "320*240");
  ApplyChoice(q, 0, catalogue::ChoiceKind::Resolution, 0, "保持原分辨率");
  ApplyChoice(q, 0, catalogue::ChoiceKind::FrameRate, 0, "保持原帧速率");
  EXPECT_EQ(Cell(0, colFrameSize), "");
  EXPECT_EQ(Cell(0, colFrameRate), "");
  EXPECT_EQ(Cell(0, colChoices), "000310000004");
  const TOutputOptions o = OutputRecordOfRow(q.RowAt(0));
  EXPECT_EQ(o.FrameSize, "") << "keep the source's";
  EXPECT_EQ(o.FrameRate, "");
  ApplyChoice(q, 0, catalogue::ChoiceKind::AudioBitrate, 13, "192 kbps");
  EXPECT_EQ(Cell(0, colAudioBitrate), "192000");
  EXPECT_EQ(Cell(0, colChoices), "000313000004");
}

TEST_F(Entry, ANewFormatOrChoiceForgetsTheFinishedMarkAndRealSizeOfTheOldSettings) {
  const auto finish = [this] {
    q.SetCell(0, colProgress, kFinishedProgress);
    q.SetCell(0, colOutputSize, "3.20MB");
  };
  Add("/in/song.wav", "song.mp3", 100);
  finish();
  ApplyFormat(q, 0, Format(100), naming);
  EXPECT_EQ(Cell(0, colProgress), kFinishedProgress) << "the same format changes nothing";
  ApplyChoice(q, 0, catalogue::ChoiceKind::AudioBitrate, 10, "128 kbps");
  EXPECT_EQ(Cell(0, colProgress), kFinishedProgress) << "the choice it already had";
  ApplyFormat(q, 0, Format(102), naming);
  EXPECT_EQ(Cell(0, colProgress), "");
  EXPECT_EQ(Cell(0, colOutputSize), "") << "the estimate of the new format shows";
  finish();
  ApplyChoice(q, 0, catalogue::ChoiceKind::SampleRate, 0, "11025");
  EXPECT_EQ(Cell(0, colProgress), "");
  EXPECT_EQ(Cell(0, colOutputSize), "");
}

TEST_F(Entry, ARenameTakesTheFormatsExtensionAndASafeName) {
  dir.Write("taken.mp3", "x");
  std::filesystem::create_directories(dir / "folder.mp3");
  const std::string otherInput = dir.Write("input.mp3", "an input of the queue").string();
  Add("/in/song.wav", "song.mp3", 100);
  Add(otherInput, "input_1.mp3", 100);
  const std::string longName(252, 'x');
  struct Case {
    const char* typed;
    bool overwrite;
    RenameCheck::Outcome outcome;
    std::string name;
  } cases[] = {
      {"", false, RenameCheck::Nothing, ""},
      {"new", false, RenameCheck::Accepted, "new.mp3"},
      {"song.mp3", false, RenameCheck::Accepted, "song.mp3.mp3"},
      {"song", false, RenameCheck::Accepted, "song.mp3"},  // its own name
      {"taken", false, RenameCheck::Accepted, "taken_1.mp3"},
      {"taken", true, RenameCheck::Accepted, "taken.mp3"},
      {"input_1", false, RenameCheck::Accepted, "input_2.mp3"},  // the other entry's output
      {"input_1", true, RenameCheck::Refused, ""},
      {"input", false, RenameCheck::Accepted, "input_2.mp3"},  // an input; input_1 is the other's output
      {"input", true, RenameCheck::Refused, ""},               // an input of the queue
      {"../escape", false, RenameCheck::Refused, ""},
      {".", false, RenameCheck::Accepted, "..mp3"},
      {"名字", false, RenameCheck::Accepted, "名字.mp3"},
      {"folder", false, RenameCheck::Accepted, "folder_1.mp3"},
      {"folder", true, RenameCheck::Refused, ""},
      {longName.c_str(), false, RenameCheck::Refused, ""},  // 256 bytes with ".mp3"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.overwrite ? " overwriting" : ""));
    const RenameCheck r = CheckRename(q, 0, c.typed, {naming.folder, c.overwrite});
    EXPECT_EQ(r.outcome, c.outcome) << r.message;
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.message.empty(), c.outcome != RenameCheck::Refused);
  }
  EXPECT_EQ(CheckRename(q, 0, std::string(251, 'x'), naming).outcome, RenameCheck::Accepted);
  EXPECT_EQ(CheckRename(q, 0, "a/b", naming).message, "文件名不能包含字符“/”！");
  EXPECT_EQ(CheckRename(q, 0, "input_1", {naming.folder, true}).message, "“input_1.mp3”已是文件“" + otherInput + "”的输出文件！");
  EXPECT_EQ(CheckRename(q, 0, std::string(253, 'y'), naming).message, "文件名太长：连同扩展名不能超过255个字节！");
}

// Every search for a free name is one bounded search: with "song.mp3" and
// all its numbered names taken it gives up, and a give-up is never a name
// and never an endless loop. A rename is refused with the reason, a format
// change keeps the plain name for the start to settle, and the start
// refuses the batch naming the entry; an interruption ends the search at once.
TEST_F(Entry, EverySearchForAFreeNameIsBoundedAndInterruptible) {
  const std::string folder = naming.folder;
  dir.Write("song.mp3", "x");
  for (long n = 1; n <= kMaxNumberedNames; ++n) std::ofstream(folder + "/song_" + std::to_string(n) + ".mp3");
  Add("/in/song.wav", "song.wav", 102);
  Add("/in/other.wav", "other.mp3", 100);

  const RenameCheck r = CheckRename(q, 1, "song", naming);
  EXPECT_EQ(r.outcome, RenameCheck::Refused);
  EXPECT_TRUE(r.message.starts_with("没有可用的输出文件名：No free output name")) << r.message;

  ApplyFormat(q, 0, Format(100), naming);
  EXPECT_EQ(Cell(0, colOutputFile), "song.mp3");
  EXPECT_EQ(Cell(0, colSelectionCode), "100");
  for (auto rule : {ClashRule::Number, ClashRule::Refuse}) {
    const auto refused = SettleOutputNames(q, naming, rule);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->row, 0);
    EXPECT_TRUE(ClashMessage(q, *refused).starts_with("文件“/in/song.wav”没有可用的输出文件名：\nNo free output name"))
        << ClashMessage(q, *refused);
  }
  EXPECT_EQ(Cell(0, colOutputFile), "song.mp3");

  // A name that ends in a number counts on from it, within the same bound.
  EXPECT_EQ(FreeOutputName(q, 1, "song_1.mp3", naming), "song_10001.mp3");

  int asked = 0;
  std::string error;
  const OutputNaming stopping{folder, false, [&] { return ++asked > 2; }};
  EXPECT_EQ(FreeOutputName(q, 1, "song.mp3", stopping, &error), "");
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(error, "Interrupted while looking for a free output name");
}
