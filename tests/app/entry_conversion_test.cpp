// What the window shows for an entry is what converts, and quorvane-cli
// converts the same entry to the same output: a clip is added with one
// format, changed on the entry as a user changes it, converted by the window
// (offscreen) and by quorvane-cli, and both outputs are opened again with
// ffprobe, the independent judge.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include "catalogue/formats.h"
#include "tests/app/window_fixture.h"
#include "tests/support/media.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The facts of a media file that an entry decides.
struct Facts {
  // Container and codec names are the ones ffprobe reports, such as "mpeg" and "mp2", so the
  // expected values use its spelling.
  QString container, video, audio;
  QString picture;  // "640x360@30 16:9", empty without video
  QString sound;    // "44100/2", empty without sound

  // The defaulted == compares all five fields, so any single difference fails EXPECT_EQ.
  bool operator==(const Facts&) const = default;
  // Prints the fields joined by spaces so that gtest failures are readable.
  friend std::ostream& operator<<(std::ostream& o, const Facts& f) {
    return o << (f.container + " " + f.video + " " + f.audio + " " + f.picture + " " + f.sound).toStdString();
  }
};

// Rounds to two decimals and prints up to six significant digits without trailing zeros: 30 gives
// "30", 29.97003 gives "29.97" and 15.00 gives "15".
QString Rate(double fps) { return QString::number(std::round(fps * 100) / 100, 'g', 6); }

// Runs ffprobe for the chosen stream and format entries as JSON and waits up to 60 s; if ffprobe
// yields nothing, the JSON is empty and every field stays empty.
Facts Probe(const std::filesystem::path& file) {
  QProcess p;
  p.start("ffprobe", {"-v", "error", "-show_entries",
                      "stream=codec_type,codec_name,width,height,avg_frame_rate,sample_rate,channels,"
                      "display_aspect_ratio:format=format_name",
                      "-of", "json", Q(file)});
  p.waitForFinished(60000);
  const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  Facts f;
  f.container = root["format"].toObject()["format_name"].toString();
  for (const QJsonValue& v : root["streams"].toArray()) {
    const QJsonObject s = v.toObject();
    if (s["codec_type"] == "video") {
      f.video = s["codec_name"].toString();
      const QStringList rate = s["avg_frame_rate"].toString().split('/');
      // avg_frame_rate is "num/den", e.g. "30/1" gives 30, and a zero or missing denominator such
      // as "0/0" gives 0 instead of a division by zero.
      const double fps = rate.size() == 2 && rate[1].toDouble() > 0 ? rate[0].toDouble() / rate[1].toDouble() : 0;
      // For example "640x360@30 16:9", the same form WhatTheEntryShows builds.
      f.picture = QString("%1x%2@%3 %4")
                      .arg(s["width"].toInt())
                      .arg(s["height"].toInt())
                      .arg(Rate(fps))
                      .arg(s["display_aspect_ratio"].toString());
    } else if (s["codec_type"] == "audio") {
      f.audio = s["codec_name"].toString();
      // ffprobe gives sample_rate as a string and channels as a number, hence toString and toInt:
      // "44100/2".
      f.sound = QString("%1/%2").arg(s["sample_rate"].toString()).arg(s["channels"].toInt());
    }
  }
  return f;
}

// A pick in a choice list (by the text shown) or a format change (by
// selection code), as the user makes them.
struct Step {
  const char* list;  // a choice list's name, or nullptr for a format change
  const char* text;
  // Used only by format changes; Pick leaves it 0.
  int selectionCode;
};
Step Pick(const char* list, const char* text) { return {list, text, 0}; }
Step Format(int code) { return {nullptr, nullptr, code}; }

struct Source {
  const char* file;
  // Written with 'x', as ffprobe's width and height are combined, and used where the entry shows
  // "keep".
  const char* size;  // "640x360"
  int fps;
  const char* aspect;
};
constexpr Source kWide{"wide.mp4", "640x360", 30, "16:9"};
constexpr Source kFourThree{"four3.mp4", "320x240", 30, "4:3"};

struct Case {
  const char* name;
  Source source;
  // Selection code of the format chosen before the add.
  int addAs;
  std::vector<Step> beforeAdd;  // picked while no entry is selected: the add takes them
  // Steps made on the added, selected entry.
  std::vector<Step> onEntry;
  Facts expected;
};

}  // namespace

class EntryConversion : public WindowTest {
 protected:
  void ChooseFormat(int selectionCode) {
    // Sets the category list before the format list, calling each change handler by hand as a
    // user's change would.
    const auto e = catalogue::FindBySelectionCode(selectionCode);
    form1->bsSkinOfficeComboBox2->setCurrentIndex(e->category->position);
    form1->bsSkinOfficeComboBox2Change();
    form1->bsSkinOfficeComboBox1->setCurrentIndex(e->format->index);
    form1->bsSkinOfficeComboBox1Change();
  }
  void Do(const Step& s) {
    // A step without a list name is a format change.
    if (!s.list) return ChooseFormat(s.selectionCode);
    auto* list = form1->findChild<QComboBox*>(s.list);
    const int position = list->findText(QString::fromUtf8(s.text));
    // ASSERT in a void helper returns only from Do; the test goes on, but the failure is recorded.
    ASSERT_GE(position, 0) << s.list << " has no " << s.text;
    list->setCurrentIndex(position);
  }
  QString Shown(const char* list) { return form1->findChild<QComboBox*>(list)->currentText(); }

  // The picture and sound the selected entry shows, with the source's where
  // it shows "keep".
  Facts WhatTheEntryShows(const Source& source) {
    Facts f;
    const QString size = Shown("bsSkinComboBox1"), rate = Shown("bsSkinComboBox9"), scaling = Shown("bsSkinComboBox4");
    // The list's no-video text leaves picture empty, matching the empty value Probe gives for a
    // file without video.
    if (size != "该格式无视频") {
      // A scaling other than "keep" contributes the text from its first digit with the word for
      // mode removed, e.g. the 4:3 choice gives "4:3"; otherwise the source's aspect is used.
      const QString aspect = scaling.contains("模式") && scaling != "保持原视频模式"
                                 ? scaling.mid(scaling.indexOf(QRegularExpression("\\d")))
                                       .remove("模式")
                                 : QString(source.aspect);
      // "1280*720" becomes "1280x720" and "25.00" becomes "25" through Rate, while the keep
      // choices take the source's size and integer rate.
      f.picture = QString("%1@%2 %3")
                      .arg(size == "保持原分辨率" ? QString(source.size) : QString(size).replace('*', 'x'))
                      .arg(rate == "保持原帧速率" ? QString::number(source.fps) : Rate(rate.toDouble()))
                      .arg(aspect);
    }
    // The list shows only the sample rate, so it is compared below as the prefix before "/".
    f.sound = Shown("bsSkinComboBox10");
    return f;
  }
};

TEST_F(EntryConversion, TheWindowAndTheCommandLineConvertAnEntryToWhatItShows) {
  // Each case gives a name, a source, the format to add as, picks before the add, picks on the
  // entry, and ffprobe's expected facts.
  const Case cases[] = {
      {"MPEG-1 kept at the source's size and rate", kWide, 206, {},
       {Pick("bsSkinComboBox1", "保持原分辨率"), Pick("bsSkinComboBox9", "保持原帧速率")},
       {"mpeg", "mpeg1video", "mp2", "640x360@30 16:9", "44100/2"}},
      {"added with another entry's 1280*720 and 15.00, then kept", kWide, 200,
       {Pick("bsSkinComboBox1", "1280*720"), Pick("bsSkinComboBox9", "15.00")},
       {Pick("bsSkinComboBox1", "保持原分辨率"), Pick("bsSkinComboBox9", "保持原帧速率")},
       {"avi", "mpeg4", "mp3", "640x360@30 16:9", "44100/2"}},
      {"iPod 480P widescreen keeping a 4:3 source's aspect", kFourThree, 411, {},
       {Pick("bsSkinComboBox4", "保持原视频模式")},
       {"mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", "aac", "640x272@25 4:3", "48000/2"}},
      {"VCD changed to AVI", kWide, 213, {}, {Format(200)},
       {"avi", "mpeg4", "mp3", "640x360@25 16:9", "44100/2"}},
      {"AMR changed to WAV", kWide, 112, {}, {Format(102)}, {"wav", "", "pcm_s16le", "", "48000/2"}},
      {"MP3 changed to WAV", kWide, 100, {}, {Format(102)}, {"wav", "", "pcm_s16le", "", "48000/2"}},
      {"MP3 changed to M4A", kWide, 100, {}, {Format(104)},
       {"mov,mp4,m4a,3gp,3g2,mj2", "", "aac", "", "44100/2"}},
      // MOV names no video encoder: the container's own, H.264.
      {"iPod 320X240 changed to MOV", kWide, 400, {}, {Format(203)},
       {"mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", "640x360@25 16:9", "48000/2"}},
      {"MP4 with a size, a sample rate, then the size kept", kWide, 201, {},
       {Pick("bsSkinComboBox1", "320*240"), Pick("bsSkinComboBox10", "22050"), Pick("bsSkinComboBox3", "64 kbps"),
        Pick("bsSkinComboBox1", "保持原分辨率")},
       {"mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", "mp3", "640x360@25 16:9", "22050/2"}},
      {"H.264 with a 4:3 aspect at 25.00", kWide, 304, {},
       {Pick("bsSkinComboBox4", "普通视频4:3模式"), Pick("bsSkinComboBox9", "25.00")},
       {"mov,mp4,m4a,3gp,3g2,mj2", "h264", "mp3", "640x360@25 4:3", "44100/2"}},
      {"AVI changed to WebM VP9 at 1280*720", kWide, 200, {}, {Format(604), Pick("bsSkinComboBox1", "1280*720")},
       {"matroska,webm", "vp9", "opus", "1280x720@30 16:9", "48000/2"}},
      {"H.265 MKV at a bit rate, then at constant quality again", kWide, 601, {},
       {Pick("bsSkinComboBox2", "1000 kbps"), Pick("bsSkinComboBox2", "恒定质量 (CRF 28)")},
       {"matroska,webm", "hevc", "opus", "640x360@30 16:9", "48000/2"}},
      {"MP3 changed to Opus", kWide, 100, {}, {Format(606)}, {"ogg", "", "opus", "", "48000/2"}},
  };
  // Half-second clips keep every conversion short.
  testmedia::Clip(dir / "in" / kWide.file, 0.5, kWide.size, kWide.fps);
  testmedia::Clip(dir / "in" / kFourThree.file, 0.5, kFourThree.size, kFourThree.fps);
  // After-work "nothing" keeps each batch end from starting any action.
  form5->rbNothing->setChecked(true);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto input = dir / "in" / c.source.file;
    // Clears the queue so that each case has its single entry at row 0.
    form1->btnClearClick();
    ChooseFormat(c.addAs);
    // Picks made while no entry is selected are taken over by the add; the second case then
    // overrides them on the entry.
    for (const Step& s : c.beforeAdd) Do(s);
    dialogs.files = {Q(input)};
    form1->btnAddClick();
    ASSERT_EQ(form1->Entries().Count(), 1);
    ASSERT_EQ(form1->SelectedEntry(), 0);
    for (const Step& s : c.onEntry) Do(s);

    QSignalSpy ended(form1.get(), &TForm1::BatchEnded);
    form1->btnStartClick();
    // At most 600 waits of 100 ms, about a minute.
    for (int i = 0; i < 600 && ended.isEmpty(); ++i) ended.wait(100);
    ASSERT_EQ(ended.count(), 1);
    ASSERT_EQ(form1->Entries().Cell(0, queue::colProgress), "100%");
    // The output lies in the window's output folder under the name shown in the entry's
    // output-file cell.
    const auto windowOutput =
        std::filesystem::path(form1->FileOutPutPath) / form1->Entries().Cell(0, queue::colOutputFile);
    const Facts window = Probe(windowOutput);

    // A fresh numbered folder per case, so the listing below finds only this case's output.
    const auto cliFolder = dir / "cli" / std::to_string(n++);
    QProcess cli;
    // The CLI gets the entry's own selection code and choices cells, so both converters work from
    // the same entry.
    cli.start(QV_CLI, {"convert", "--format", QString::fromStdString(form1->Entries().Cell(0, queue::colSelectionCode)),
                       "--choices", QString::fromStdString(form1->Entries().Cell(0, queue::colChoices)), "--out",
                       Q(cliFolder), Q(input)});
    ASSERT_TRUE(cli.waitForFinished(120000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    // Collects every file in the case's folder; exactly one is expected.
    std::vector<std::filesystem::path> cliOutputs(std::filesystem::directory_iterator(cliFolder), {});
    ASSERT_EQ(cliOutputs.size(), 1u);
    EXPECT_EQ(cliOutputs[0].extension(), windowOutput.extension());
    const Facts commandLine = Probe(cliOutputs[0]);

    EXPECT_EQ(window, c.expected);
    // The CLI output has to match the window's output, not only the expected facts.
    EXPECT_EQ(commandLine, window);
    const Facts shown = WhatTheEntryShows(c.source);
    EXPECT_EQ(window.picture, shown.picture) << "the lists show " << shown;
    EXPECT_TRUE(window.sound.startsWith(shown.sound + "/")) << "the lists show " << shown;
    // gtest evaluates the streamed message only on failure, so front() is reached only when
    // messages is non-empty.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text.toStdString();
  }
}
