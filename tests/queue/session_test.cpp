/*
 * Tests the session round trip and restore. SessionText writes a queue's rows, per-entry facts and
 * the last add folder as text. ParseSession reads such text back into a Session and refuses
 * anything that is not a whole, valid session. Rows of unfinished conversions lose their progress
 * columns on the parse. RestoreSession rebuilds a Queue from a Session against an output folder,
 * reporting restored, vanished and unknown entries.
 */
#include "queue/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "queue/entry.h"
#include "queue/output_name.h"
#include "tests/support/temp_dir.h"

namespace {

// An MP3 entry (selection code 100, the format's default choices).
queue::Row Mp3Row(const std::string& input, const std::string& output) {
  // Selection code 100 is category 0, format 0; its default choices are written into the row
  // together with the profile settings.
  const auto format = catalogue::DefaultChoices(100);
  queue::FormatChoice f{0, 0, format};
  queue::Row r;
  r[queue::colInputFile] = input;
  r[queue::colDuration] = "00:00:10";
  r[queue::colSize] = "1.5MB";
  r[queue::colOutputFile] = output;
  r[queue::colTaskNumber] = "1";
  queue::WriteFormat(f, *queue::SettingsOf(f), r);
  return r;
}

void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

}  // namespace

TEST(Session, RowsFactsAndTheAddFolderComeBackWhateverTheirPathsHold) {
  queue::Queue q;
  // A path with a backslash, tab, newline, equals sign, brackets, space and CJK characters must
  // survive the text format unchanged.
  const std::string odd = "/tmp/a\\b\tc\nd=e[f]/clip 视频.wav";
  q.Append(Mp3Row(odd, "clip 视频.mp3"), {12'480'000, false, true, 2, 44100});
  queue::Row done = Mp3Row("/tmp/done.wav", "done.mp3");
  done[queue::colProgress] = "100%";
  done[queue::colPosition] = "00:00:10";
  done[queue::colOutputSize] = "0.16MB";
  // A finished entry: 100% with its position and real output size.
  q.Append(done, {10'000'000, true, true, 1, 48000});
  queue::Row running = Mp3Row("/tmp/running.wav", "running.mp3");
  running[queue::colProgress] = "37%";
  running[queue::colOutputSize] = "0.05MB";
  // Appended without facts; its 37% marks an unfinished run.
  q.Append(running);

  std::string error;
  const auto s = queue::ParseSession(queue::SessionText(q, "/home/user/视频\n新"), &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->lastAddFolder, "/home/user/视频\n新");
  ASSERT_EQ(s->rows.size(), 3u);
  EXPECT_EQ(s->rows[0], q.RowAt(0));
  EXPECT_EQ(s->facts[0], q.FactsAt(0));
  EXPECT_EQ(s->rows[1], q.RowAt(1)) << "a finished entry keeps its progress";
  EXPECT_EQ(s->facts[1], q.FactsAt(1));
  // A conversion that did not finish starts anew: nothing of it is kept.
  queue::Row expected = running;
  // Every progress column of the unfinished row is expected to be empty after the parse.
  for (int c : queue::kProgressColumns) expected[c].clear();
  EXPECT_EQ(s->rows[2], expected);
}

TEST(Session, AnythingButAWholeSessionIsRefused) {
  queue::Queue q;
  q.Append(Mp3Row("/tmp/a.wav", "a.mp3"));
  const std::string good = queue::SessionText(q, "");
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    // Only the first occurrence of the text is replaced, so each case changes one spot of the good
    // session.
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0", 9)},
      {"another version", replaced("Version=1", "Version=2")},
      {"more entries announced", replaced("Entries=1", "Entries=2")},
      {"a column missing", replaced("Column25=", "Columm25=")},
      {"a bad escape", replaced("Column1=/tmp/a.wav", "Column1=/tmp/a\\q.wav")},
      {"unreadable facts", replaced("Source=-1 0 0 0 0", "Source=x 0 0 0 0")},
      {"no input file", replaced("Column1=/tmp/a.wav", "Column1=")},
      {"cut off", good.substr(0, good.size() / 2)},
      {"a stray line", good + "garbage\n"},
  };
  for (const auto& c : cases) {
    std::string error;
    // Each damaged text must fail and explain itself in error.
    EXPECT_FALSE(queue::ParseSession(c.text, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // A null error pointer is accepted.
  EXPECT_TRUE(queue::ParseSession(good, nullptr));
  // replaced changes only the first newline, so a single CRLF line end among plain ones must still
  // parse.
  EXPECT_TRUE(queue::ParseSession(replaced("\n", "\r\n"), nullptr)) << "line ends of another editor";
}

TEST(Session, ARestoreLeavesOutVanishedFilesAndChecksUnfinishedOutputNamesAgain) {
  TempDir dir;
  const std::string in = (dir / "in").string(), out = (dir / "out").string();
  std::filesystem::create_directories(in);
  std::filesystem::create_directories(out);
  Write(dir / "in/a.wav", "a");
  Write(dir / "in/b.wav", "b");
  Write(dir / "in/c.wav", "c");
  // Meanwhile a file took a's output name; b's output is its own result.
  Write(dir / "out/a.mp3", "someone else's");
  // a.mp3 now belongs to another file, so the unfinished a is renumbered. b is finished, so its
  // existing output counts as its own and its name stays.
  Write(dir / "out/b.mp3", "b's result");
  queue::Session s;
  s.rows = {Mp3Row(in + "/a.wav", "a.mp3"), Mp3Row(in + "/b.wav", "b.mp3"), Mp3Row(in + "/gone.wav", "gone.mp3"),
            Mp3Row(in + "/c.wav", "c.mp3")};
  // Marks b finished, which keeps its output name through the restore.
  s.rows[1][queue::colProgress] = "100%";
  s.rows[3][queue::colSelectionCode] = "4711";  // a format the catalogue lacks
  s.facts.resize(4);
  // Only a's facts are set, to show that they reach the queue.
  s.facts[0].durationUs = 5'000'000;

  queue::Queue q;
  // gone.wav does not exist and is listed as vanished, and c has an unknown format and is listed
  // as unknown. Neither takes a place, so only a and b are restored.
  const queue::RestoreResult r = queue::RestoreSession(q, s, {out, false});
  EXPECT_EQ(r.restored, 2);
  EXPECT_EQ(r.vanished, std::vector<std::string>{in + "/gone.wav"});
  EXPECT_EQ(r.unknown, std::vector<std::string>{in + "/c.wav"});
  ASSERT_EQ(q.Count(), 2);
  EXPECT_EQ(q.Cell(0, queue::colOutputFile), "a_1.mp3");
  EXPECT_EQ(q.Cell(1, queue::colOutputFile), "b.mp3");
  EXPECT_EQ(q.Cell(1, queue::colProgress), "100%");
  EXPECT_EQ(q.FactsAt(0).durationUs, 5'000'000);
  // Each entry owns its pair, built from its row.
  EXPECT_TRUE(q.PairInUse(0));
  // The two restored entries own pairs 0 and 1, and pair 2 stays free. a's pair gets the input
  // path, the resolved output path and the MP3 codec.
  EXPECT_TRUE(q.PairInUse(1));
  EXPECT_FALSE(q.PairInUse(2));
  EXPECT_EQ(q.IO1[0].FileName, in + "/a.wav");
  EXPECT_EQ(q.OO1[0].FileName, out + "/a_1.mp3");
  EXPECT_EQ(q.OO1[0].AudioCodec, "libmp3lame");

  // A search for a free name that gives up (here: interrupted) leaves the
  // name as it was, never none.
  queue::Queue stopped;
  s.rows.resize(1);
  s.facts.resize(1);
  // The stop callback answers true at once, so the search gives up and a keeps a.mp3, both in its
  // row and in its pair.
  EXPECT_EQ(queue::RestoreSession(stopped, s, {out, false, [] { return true; }}).restored, 1);
  EXPECT_EQ(stopped.Cell(0, queue::colOutputFile), "a.mp3");
  EXPECT_EQ(stopped.OO1[0].FileName, out + "/a.mp3");
}
