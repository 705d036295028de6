// quorvane-cli run as a user runs it: arguments in, exit status and output out.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <csignal>

#include "cli/json.h"
#include "engine/probe.h"
#include "tests/support/media.h"
#include "tests/support/temp_dir.h"

namespace {

// Outcome of one run of the command line: the exit code, or -1 when the process did not exit
// normally, and everything it wrote to each stream.
struct Result {
  int status;
  QByteArray out, err;
};

// Runs the binary at QV_CLI and waits up to timeoutMs (two minutes by default). The result of
// waitForFinished is not checked, so a timeout is not reported separately; the caller sees
// whatever status and output QProcess holds at that moment.
Result Cli(const QStringList& args, int timeoutMs = 120000) {
  QProcess p;
  p.start(QV_CLI, args);
  p.waitForFinished(timeoutMs);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

// Passes a path to QProcess through its native string form.
QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Reads newline-delimited JSON output: blank lines are skipped, and a line that is not a JSON
// object yields an empty object rather than an error.
QList<QJsonObject> JsonLines(const QByteArray& out) {
  QList<QJsonObject> lines;
  for (const QByteArray& line : out.split('\n'))
    if (!line.trimmed().isEmpty()) lines << QJsonDocument::fromJson(line).object();
  return lines;
}

}  // namespace

TEST(CliJson, StringsAreAlwaysValidUtf8) {
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    std::string in, out;
  } cases[] = {
      {"常用音频 ok", "常用音频 ok"},
      {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},  // four bytes
      {"a\"b\\c\nd\x01", "a\\\"b\\\\c\\nd\\u0001"},
      {"\xB8\xE8.wav", bad + bad + ".wav"},               // GBK
      {"x\xE5\xB8", "x" + bad + bad},                     // cut off
      {"\xC0\x80", bad + bad},                            // overlong
      {"\xED\xA0\x80", bad + bad + bad},                 // surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},      // beyond U+10FFFF
  };
  // Quote must always give a quoted, valid UTF-8 JSON string. Valid sequences pass through, while
  // quote, backslash, newline and control bytes are escaped. Each byte of an invalid sequence
  // becomes one U+FFFD, so the three-byte surrogate gives three replacements and the truncated
  // "\xE5\xB8" gives two.
  for (const auto& c : cases) EXPECT_EQ(cli::Quote(c.in), "\"" + c.out + "\"") << c.in;
}

TEST(CliFormats, ListsTheWholeCatalogueAsJson) {
  const Result r = Cli({"formats", "--json"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonArray all = QJsonDocument::fromJson(r.out).array();
  // The array lists the 51 entries of the first categories and then the 8 of the sixth, with mp3
  // first.
  ASSERT_EQ(all.size(), 51 + 8);
  const QJsonObject mp3 = all.first().toObject();
  EXPECT_EQ(mp3["selection_code"].toInt(), 100);
  EXPECT_EQ(mp3["format_code"].toInt(), 100);
  EXPECT_EQ(mp3["category_caption"].toString(), "常用音频");
  EXPECT_EQ(mp3["title"].toString(), "MP3 - MPEG Layer-3音频格式(*.mp3)");
  EXPECT_EQ(mp3["extension"].toString(), ".mp3");
  const QJsonObject ab = mp3["choices"].toObject()["audio_bitrate"].toObject();
  // default is an index into items, so the default text is read through it.
  EXPECT_EQ(ab["items"].toArray()[ab["default"].toInt()].toString(), "128 kbps");
  EXPECT_TRUE(ab["enabled"].toBool());
  EXPECT_FALSE(mp3["choices"].toObject()["resolution"].toObject()["enabled"].toBool());
  EXPECT_EQ(mp3["profile"].toObject()["audio_sample_rate"].toString(), "48000");
  EXPECT_TRUE(mp3["profile"].toObject()["disable_video"].toBool());

  QSet<int> codes;
  for (const QJsonValue& v : all) {
    const QJsonObject f = v.toObject();
    // A set of selection codes must end up as large as the array, which proves the codes are
    // unique. Each title must end with the extension minus its dot plus ")", e.g. "...(*.mp3)" for
    // ".mp3".
    codes << f["selection_code"].toInt();
    EXPECT_TRUE(f["title"].toString().endsWith(f["extension"].toString().mid(1) + ")"))
        << f["title"].toString().toStdString();
  }
  EXPECT_EQ(codes.size(), 51 + 8);
  // Index 13 + 15 + 4 = 32 must be the entry with selection code 304, encoded with libx264 at
  // 1200000 bits per second.
  const QJsonObject h264 = all[13 + 15 + 4].toObject();
  EXPECT_EQ(h264["selection_code"].toInt(), 304);
  EXPECT_EQ(h264["profile"].toObject()["video_codec"].toString(), "libx264");
  EXPECT_EQ(h264["profile"].toObject()["video_bitrate"].toInt(), 1200000);

  // The sixth category follows the 51, its selection codes from 600.
  const QJsonObject hevc = all[51].toObject();
  EXPECT_EQ(hevc["selection_code"].toInt(), 600);
  EXPECT_EQ(hevc["format_code"].toInt(), 600);
  EXPECT_EQ(hevc["category_caption"].toString(), "新式格式");
  EXPECT_EQ(hevc["profile"].toObject()["video_codec"].toString(), "libx265");
  const QJsonObject vb = hevc["choices"].toObject()["video_bitrate"].toObject();
  EXPECT_EQ(vb["items"].toArray()[vb["default"].toInt()].toString(), "恒定质量 (CRF 28)");
  // Index 57, the seventh entry of the sixth category, is the opus format: resolution is disabled
  // and its sample-rate list has a single item.
  const QJsonObject opus = all[51 + 6].toObject();
  EXPECT_EQ(opus["extension"].toString(), ".opus");
  EXPECT_FALSE(opus["choices"].toObject()["resolution"].toObject()["enabled"].toBool());
  EXPECT_EQ(opus["choices"].toObject()["sample_rate"].toObject()["items"].toArray().size(), 1);
}

// Every usage error must exit with status 2 and name the offending argument on stderr. The cases
// are an unknown option, an unknown command, a missing operand, an unknown format, two rejected
// choices strings, a missing input, a job count of 20, and an output folder below a regular file.
TEST(CliUsage, BadArgumentsGiveOneLineAndStatusTwo) {
  TempDir dir;
  const auto wav = testmedia::Tone(dir / "a.wav", 0.3);
  struct Case {
    QStringList args;
    const char* mentions;
  } cases[] = {
      {{"formats", "--yaml"}, "--yaml"},
      {{"nonsense"}, "nonsense"},
      {{"probe"}, "file"},
      {{"convert", "--format", "999", Q(wav)}, "999"},
      {{"convert", "--format", "100", "--choices", "0000100000", Q(wav)}, "0000100000"},
      {{"convert", "--format", "100", "--choices", "000099000004", Q(wav)}, "000099000004"},
      {{"convert", "--format", "100", Q(dir / "missing.wav")}, "missing.wav"},
      {{"convert", "--format", "100", "--jobs", "20", Q(wav)}, "20"},
      {{"convert", "--format", "100", "--out", Q(dir / "a.wav" / "sub"), Q(wav)}, "sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Result r = Cli(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(c.mentions)) << r.err.toStdString();
  }
}

// How the command line reads itself: getopt's conventions, help and version,
// and inputs that are not files, each refused on one line before any work.
TEST(CliUsage, OptionsHelpVersionAndInputsThatAreNotFiles) {
  TempDir dir;
  // The input's name starts with a dash, so it can only be given after "--" or as a path that does
  // not begin with a dash.
  const auto wav = testmedia::Tone(dir / "in" / "-dash.wav", 0.3);
  const QString out = Q(dir / "out");
  // The cases check that the "--opt=value" form parses, and that the dash-named input given by
  // full path after "--" becomes -dash.mp3 in out. A bare "-dash.wav" after "--" is resolved
  // against the process's working directory, not dir/in, so it is reported missing.
  const struct {
    QStringList args;
    int status;
    const char* out;     // stdout contains
    const char* err;     // stderr contains
    int errLines;        // lines on stderr
    const char* written;  // file expected in out, or ""
  } cases[] = {
      {{"--version"}, 0, "quorvane-cli 15.7.0.0\n", "", 0, ""},
      {{"--help"}, 0, "usage: quorvane-cli", "", 0, ""},
      {{"-h"}, 0, "usage: quorvane-cli", "", 0, ""},
      {{"convert", "-h"}, 0, "--jobs N", "", 0, ""},
      {{"convert", "--format", "100", Q(dir / "in")}, 2, "", "in: is a folder", 1, ""},
      {{"convert", "--format", "100", Q(dir / "none.wav")}, 2, "", "none.wav: no such input file", 1, ""},
      {{"convert", "--format=100", "--out=" + out, "--jobs=1", "--", Q(wav)}, 0, "1 converted, 0 failed, 0 stopped",
       "", 0, "-dash.mp3"},
      {{"convert", "--out", out, "--format", "109", "--", "-dash.wav"}, 2, "", "-dash.wav: no such input file", 1, ""},
      {{"convert", "--format", "100", "--overwrite=yes", Q(wav)}, 2, "", "--overwrite takes no value", 2, ""},
      {{"convert", "--format"}, 2, "", "--format needs a value", 2, ""},
  };
  // Each case checks the status, a substring of each stream and the exact number of stderr lines.
  // Missing or folder inputs give one line; the two option-parsing errors give two.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Result r = Cli(c.args);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(c.out)) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), c.errLines) << r.err.toStdString();
    // An empty written name means the case leaves no file to check.
    if (*c.written) {
      EXPECT_TRUE(std::filesystem::exists(dir / "out" / c.written));
    }
  }
}

// The engine may run past its own length estimate (a VBR MP3 without an
// index, loud first and quiet later, is longer than its first frames tell);
// the percentages of the command line stop at 100.
TEST(CliConvert, PercentagesNeverPassAHundred) {
  TempDir dir;
  const auto mp3 = dir / "vbr.mp3";
  // Needs ffmpeg on PATH. The file lasts 8 s (2 s of noise, then 6 s of silence) and is written
  // without the Xing header that would give its frame count.
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i anoisesrc=d=2:a=0.5 -f lavfi -i anullsrc=d=6 "
                         "-filter_complex concat=v=0:a=1 -c:a libmp3lame -q:a 0 -write_xing 0 '" +
                         mp3.string() + "'")
                            .c_str()),
            0);
  const Result probe = Cli({"probe", "--json", Q(mp3)});
  const double estimate = QJsonDocument::fromJson(probe.out).array()[0].toObject()["duration_us"].toDouble();
  // The estimate must fall below 7.5 s of the 8 s actually present; otherwise the engine would not
  // run past it and the check below would prove nothing.
  ASSERT_LT(estimate, 7.5e6) << "the estimate must fall short for this test";
  const Result r = Cli({"convert", "--format", "100", "--out", Q(dir / "out"), "--json", Q(mp3)});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  int reports = 0;
  for (const QJsonObject& l : JsonLines(r.out)) {
    if (l["event"] != "progress") continue;
    ++reports;
    // percent is a string; its last character is dropped before the number is read.
    EXPECT_LE(l["percent"].toString().chopped(1).toInt(), 100) << l["percent"].toString().toStdString();
  }
  // At least one report is required, or the loop above checks nothing.
  EXPECT_GT(reports, 0);
}

// A name the file system cannot hold (more than 255 bytes once ".mp3" takes
// the place of ".ts") is refused when the file is added, with the reason,
// before anything is converted.
TEST(CliConvert, AnOutputNameTooLongIsRefusedBeforeConverting) {
  TempDir dir;
  // 252 letters plus ".ts" reach the 255-byte limit named above; with ".mp3" in place of ".ts" the
  // output name is one byte too long.
  const auto input = dir / (std::string(252, 'a') + ".ts");
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i sine=d=0.5 -f mpegts '" + input.string() + "'").c_str()),
            0);
  const Result r = Cli({"convert", "--format", "100", "--out", Q(dir / "out"), "--json", Q(input)});
  // Status 1 marks a failed task, unlike the usage errors with status 2. The out folder must exist
  // yet stay empty, and no progress line may appear, which shows nothing ran.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("File name too long")) << r.err.toStdString();
  for (const QJsonObject& l : JsonLines(r.out)) EXPECT_NE(l["event"].toString(), "progress");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
}

TEST(CliProbe, DescribesEachFileAndFailsForOneThatIsNotMedia) {
  TempDir dir;
  const auto wav = testmedia::Tone(dir / "a.wav", 2.0);
  const auto text = dir.Write("notes.txt", "not media");
  // Probe prints one JSON object per file, in argument order, and exits 1 because one of them is
  // not media.
  const Result r = Cli({"probe", "--json", Q(wav), Q(text)});
  EXPECT_EQ(r.status, 1);
  const QJsonArray files = QJsonDocument::fromJson(r.out).array();
  ASSERT_EQ(files.size(), 2);
  const QJsonObject a = files[0].toObject();
  EXPECT_TRUE(a["ok"].toBool());
  // A 2 s tone must show as "00:00:02", with duration_us within 0.1 s of 2000000.
  EXPECT_EQ(a["duration_text"].toString(), "00:00:02");
  EXPECT_EQ(a["size_bytes"].toInteger(), static_cast<qint64>(std::filesystem::file_size(wav)));
  EXPECT_NEAR(a["duration_us"].toDouble(), 2e6, 1e5);
  EXPECT_FALSE(a["info_text"].toString().isEmpty());
  // A file that was read has a null error, not an empty string.
  EXPECT_TRUE(a["error"].isNull());
  EXPECT_FALSE(files[1].toObject()["ok"].toBool());
  EXPECT_FALSE(files[1].toObject()["error"].toString().isEmpty());
}

TEST(CliProbe, AFileNameThatIsNotUtf8StillGivesValidJson) {
  TempDir dir;
  // Names made on another system may hold bytes that are not UTF-8 (here a
  // GBK name); the shell hands them over as they are.
  const auto wav = testmedia::Tone(dir / "gbk" / "\xb8\xe8\xc7\xfa.wav", 0.3);
  QProcess p;
  // The shell expands the glob, so the raw GBK bytes reach the program as an argument without
  // passing through QString; $0 is the binary and $1 the folder.
  p.start("/bin/sh", {"-c", "exec \"$0\" probe --json \"$1\"/*.wav", QV_CLI, Q(dir / "gbk")});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QJsonParseError error;
  const QJsonArray files = QJsonDocument::fromJson(p.readAllStandardOutput(), &error).array();
  // The output must parse as JSON at all, which needs the name written as valid UTF-8; only the
  // ASCII ending of the name can be compared.
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files[0].toObject()["ok"].toBool());
  EXPECT_TRUE(files[0].toObject()["file"].toString().endsWith(".wav"));
}

TEST(CliConvert, ConvertsWithTheQueuesNamingAndReportsAsJsonLines) {
  TempDir dir;
  const auto wav = testmedia::Tone(dir / "in" / "song.wav", 1.0);
  const auto out = dir / "out";
  std::filesystem::create_directories(out);
  // song.mp3 already takes the natural output name and must keep its contents afterwards.
  dir.Write("out/song.mp3", "an older file that must stay");
  // The same input is given twice and run two jobs at once; the choices string picks the items
  // that the probe below checks.
  const Result r = Cli({"convert", "--format", "100", "--choices", "000004000002", "--out", Q(out),
                        "--jobs", "2", "--json", Q(wav), Q(wav)});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QList<QJsonObject> lines = JsonLines(r.out);
  int ends = 0, batchEnds = 0;
  QStringList outputs;
  for (const QJsonObject& l : lines) {
    if (l["event"] == "end") {
      ++ends;
      EXPECT_TRUE(l["finished"].toBool());
      EXPECT_TRUE(l["error"].isNull());
      outputs << l["output"].toString();
    }
    // batch_end must come exactly once, and a summary line must be the last output.
    batchEnds += l["event"] == "batch_end";
  }
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(batchEnds, 1);
  EXPECT_EQ(lines.last()["event"].toString(), "summary");
  // Both were added as song_1.mp3 (song.mp3 exists); the batch gives the
  // second the next free name, so that neither overwrites the other.
  outputs.sort();  // two at a time: either may end first
  EXPECT_EQ(outputs, QStringList({Q(out / "song_1.mp3"), Q(out / "song_2.mp3")}));
  EXPECT_TRUE(std::filesystem::exists(out / "song_2.mp3"));
  EXPECT_EQ(TempDir::Read(out / "song.mp3"), "an older file that must stay");
  // Only song_1.mp3 is probed. The bit rate is allowed 8 kbps either side of the chosen 48 kbps.
  TFFProbe probe;
  ASSERT_TRUE(probe.LoadFile((out / "song_1.mp3").string()));
  ASSERT_EQ(probe.FileStreamInfo().AudioStreams(), 1);
  EXPECT_EQ(probe.FileStreamInfo().Streams[0].SampleRate, 22050);  // "22050" chosen
  EXPECT_NEAR(probe.FileStreamInfo().Streams[0].BitRate, 48000, 8000);  // "48 kbps" chosen
}

// Formats of the sixth category are reached by selection codes 600, 604 and 606. Each output is
// probed for its number of video streams, a single audio stream, its audio codec and a 48000 Hz
// sample rate.
TEST(CliConvert, TodaysFormatsConvertByTheirSelectionCodes) {
  TempDir dir;
  const auto clip = testmedia::Clip(dir / "in" / "clip.mp4", 0.5);
  struct Case {
    const char* code;
    const char* choices;  // empty: the defaults
    const char* file;
    int videoStreams;
    const char* audioCodec;
  } cases[] = {
      {"600", "", "clip.mp4", 1, "aac"},
      {"604", "040300000000", "clip.webm", 1, "opus"},  // 1280*720 at 1000 kbps
      {"606", "", "clip.opus", 0, "opus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const auto out = dir / ("out" + std::string(c.code));
    QStringList args = {"convert", "--format", c.code, "--out", Q(out)};
    // Without --choices the format's defaults apply.
    if (*c.choices) args << "--choices" << c.choices;
    // Appending the clip to args also passes the list on, so the input is always the last
    // argument.
    const Result r = Cli(args << Q(clip));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    TFFProbe probe;
    ASSERT_TRUE(probe.LoadFile((out / c.file).string())) << probe.LastErrMsg();
    const TFileStreamInfo& info = probe.FileStreamInfo();
    EXPECT_EQ(info.VideoStreams(), c.videoStreams);
    ASSERT_EQ(info.AudioStreams(), 1);
    for (const auto& s : info.Streams) {
      if (s.Kind == "audio") {
        EXPECT_EQ(s.CodecName, c.audioCodec);
        EXPECT_EQ(s.SampleRate, 48000);
      }
      // Only the 604 case chose a resolution, so the width of 1280 is checked there alone.
      if (s.Kind == "video" && std::string(c.code) == "604") EXPECT_EQ(s.Width, 1280);
    }
  }
}

TEST(CliConvert, AFileThatIsNotMediaFailsWithStatusOneAndTheOthersConvert) {
  TempDir dir;
  const auto wav = testmedia::Tone(dir / "a.wav", 0.5);
  const auto text = dir.Write("b.wav", "not a sound");
  // b.wav holds text: the run names it on stderr and exits 1, while a.wav still converts to a.mp2
  // under format 109.
  const Result r = Cli({"convert", "--format", "109", "--out", Q(dir / "out"), Q(text), Q(wav)});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("b.wav")) << r.err.toStdString();
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "a.mp2"));
}

TEST(CliConvert, AnInterruptStopsTheBatchAndLeavesNoFiles) {
  TempDir dir;
  // A 20 s 640x360 clip under format 304 runs long enough to be caught before it ends.
  const auto clip = testmedia::Clip(dir / "long.mp4", 20.0, "640x360");
  const auto out = dir / "out";
  QProcess p;
  p.start(QV_CLI, {"convert", "--format", "304", "--out", Q(out), "--json", Q(clip)});
  ASSERT_TRUE(p.waitForStarted());
  // Wait for the first progress report, then interrupt as Ctrl+C does.
  while (p.state() == QProcess::Running && !p.canReadLine()) p.waitForReadyRead(100);
  ::kill(static_cast<pid_t>(p.processId()), SIGINT);
  // After the interrupt the process must still end on its own within 60 s, with status 1 and a
  // final summary line.
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 1);
  // The stopped task is counted as stopped, not as failed.
  const QJsonObject summary = JsonLines(p.readAllStandardOutput()).last();
  EXPECT_EQ(summary["event"].toString(), "summary");
  EXPECT_EQ(summary["stopped"].toInt(), 1);
  EXPECT_EQ(summary["failed"].toInt(), 0);
  EXPECT_TRUE(summary["interrupted"].toBool());
  // The out folder must exist after the stop, since directory_iterator throws on a missing one,
  // and it must hold no entry at all.
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(out)) ++files;
  EXPECT_EQ(files, 0) << "a stopped task leaves no file, not even a temporary one";
}

TEST(CliConvert, AReaderThatGoesAwayStopsTheBatchAndLeavesNoFiles) {
  TempDir dir;
  const auto clip = testmedia::Clip(dir / "long.mp4", 20.0, "640x360");
  const auto out = dir / "out";
  // The reader of the reports stops after the first one; the shell tells
  // how quorvane-cli ended (141: killed by the broken pipe).
  QProcess p;
  // $0 is the binary and "$@" the remaining arguments. head exits after one line, so later writes
  // find the pipe closed. The subshell echoes the exit code to stderr, outside the pipe; the test
  // expects 1 there, not 141.
  p.start("/bin/sh", {"-c", "(\"$0\" \"$@\"; echo \"status $?\" >&2) | head -n 1", QV_CLI,
                      "convert", "--format", "304", "--out", Q(out), "--json", Q(clip)});
  ASSERT_TRUE(p.waitForFinished(60000));
  // Only the first line passes head, and it must be a progress report.
  EXPECT_TRUE(p.readAllStandardOutput().startsWith("{\"event\":\"progress\""));
  EXPECT_TRUE(p.readAllStandardError().contains("status 1\n"));
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(out)) ++files;
  EXPECT_EQ(files, 0) << "a half-written temporary file was left behind";
}
