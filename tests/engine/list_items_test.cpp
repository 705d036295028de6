// Any item of a format's six lists: every item is taken by SetOutputFile, and
// the items that meet an encoder's limits (frame rates of MPEG-1/2, odd
// sizes, sample rates and bit rates the audio encoders do not take, the
// extremes of each list) convert to a file that decodes, with the nearest
// value the encoder takes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/parseutils.h>
}

#include "catalogue/choice_lists.h"
#include "catalogue/profiles.h"
#include "engine/ffmpeg_vcl.h"
#include "tests/engine/engine_harness.h"
#include "tests/engine/test_media.h"

namespace {

using catalogue::ChoiceKind;

// Gives gtest messages and case names a label for each list kind; the Resolution list is labelled
// "Size", and the final return covers a value the switch does not list.
const char* KindName(ChoiceKind k) {
  switch (k) {
    case ChoiceKind::Resolution: return "Size";
    case ChoiceKind::VideoBitrate: return "VideoBitrate";
    case ChoiceKind::FrameRate: return "FrameRate";
    case ChoiceKind::AudioBitrate: return "AudioBitrate";
    case ChoiceKind::SampleRate: return "SampleRate";
    case ChoiceKind::Scaling: return "Scaling";
  }
  return "?";
}

// Assumes ChoicesFor(code) is non-null and has an entry for kind; every caller here passes a code
// taken from harness::FormatCodes. The span views the catalogue's own list.
std::span<const std::string_view> Items(int code, ChoiceKind kind) { return (*catalogue::ChoicesFor(code))[kind].list->items; }

TEST(ListItems, EveryItemOfEveryListIsTaken) {
  TQueueDispatcher dispatcher;
  TFFmpegVCL engine(dispatcher);
  TInputOptions in;
  // A single task serves every item: SetOutputFile is called on it again and again, each time with
  // a new record.
  const int t = engine.AddTask(testmedia::Clip(), in);
  ASSERT_GE(t, 0);
  int checked = 0;
  for (int code : harness::FormatCodes()) {
    for (int k = 0; k < catalogue::kChoiceKinds; ++k) {
      const auto kind = static_cast<ChoiceKind>(k);
      for (std::string_view item : Items(code, kind)) {
        // Only this one list is moved off its default, so a refusal points at the item itself.
        TOutputOptions o = harness::CatalogueRecord(code, {{kind, std::string(item)}});
        // All items of a format share one output name; only the extension changes with the format.
        const std::string out = testmedia::Dir() + "/item" + harness::OutputExt(code);
        EXPECT_TRUE(engine.SetOutputFile(t, out, o))
            << code << " " << KindName(kind) << " \"" << item << "\": " << engine.LastErrMsg();
        ++checked;
      }
    }
  }
  // Guards against the loops running over empty lists: more than 1000 items must have been
  // checked.
  EXPECT_GT(checked, 1000);
}

// --- conversions at the limits ------------------------------------------

struct ItemCase {
  // Catalogue format code whose lists supply the item.
  int code;
  ChoiceKind kind;
  // The item's text exactly as the catalogue holds it, passed as the choice for kind.
  std::string item;
  std::map<ChoiceKind, std::string> others;  // other lists moved off their default
  // Unique gtest name built in Cases as F<code>_<kind>_<index>; the index keeps two cases of one
  // format and kind apart.
  std::string name;
};

// Lets gtest show a case by its name and item instead of printing the struct's bytes.
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name << " \"" << c.item << "\""; }

// True for MPEG-1/2 video and for every disc target, whatever video codec the profile names.
bool IsMpeg12(int code) {
  const catalogue::Profile& p = *catalogue::ProfileFor(code);
  return p.videoCodec == "mpeg1video" || p.videoCodec == "mpeg2video" || !p.targetType.empty();
}

bool IsDisc(int code) { return !catalogue::ProfileFor(code)->targetType.empty(); }

// Sizes are rounded down to a multiple of this, 4 for rv20 and 2 for any other codec; Cases uses
// it to find sizes the encoder must round, and the check to predict the result.
int Alignment(int code) { return catalogue::ProfileFor(code)->videoCodec == "rv20" ? 4 : 2; }

// One format of each group that shares an encoder, a container and a list.
std::vector<int> Representatives(ChoiceKind kind) {
  std::map<std::string, int> first;
  for (int code : harness::FormatCodes()) {
    if (!catalogue::ListEnabled(code, kind)) continue;
    const catalogue::Profile& p = *catalogue::ProfileFor(code);
    // The two audio lists are grouped by audio codec, the others by video codec.
    const bool audioKind = kind == ChoiceKind::AudioBitrate || kind == ChoiceKind::SampleRate;
    // Formats that agree on codec, disc target, extension and list name share a key; emplace keeps
    // the first code seen, so each group is stood for by its earliest format in FormatCodes.
    const std::string key = std::string(audioKind ? p.audioCodec : p.videoCodec) + "|" + std::string(p.targetType) +
                            "|" + std::string(p.outputExt) + "|" + std::string((*catalogue::ChoicesFor(code))[kind].list->name);
    first.emplace(key, code);
  }
  std::vector<int> codes;
  // The result is ordered by key, not by format code.
  for (const auto& [key, code] : first) codes.push_back(code);
  return codes;
}

// The smallest picture of the format's size list, to keep conversions quick.
std::map<ChoiceKind, std::string> Small(int code) {
  // An audio format has no picture to shrink.
  if (harness::IsAudioFormat(code)) return {};
  std::string best;
  long bestArea = 0;
  for (std::string_view item : Items(code, ChoiceKind::Resolution)) {
    int w = 0, h = 0;
    // Items av_parse_video_size cannot read are skipped, so a non-numeric item never becomes the
    // chosen size.
    if (av_parse_video_size(&w, &h, std::string(item).c_str()) < 0) continue;
    // Area compares sizes: of 320*240 (76800) and 176*144 (25344) the second wins; a tie keeps the
    // earlier item.
    if (best.empty() || long(w) * h < bestArea) best = item, bestArea = long(w) * h;
  }
  // An empty map when no item parsed, leaving the record's own size.
  return best.empty() ? std::map<ChoiceKind, std::string>{} : std::map<ChoiceKind, std::string>{{ChoiceKind::Resolution, best}};
}

std::vector<ItemCase> Cases() {
  std::vector<ItemCase> cases;
  // Erasing kind leaves in others only the lists besides the one under test; the case is numbered
  // by its position in the vector.
  auto add = [&](int code, ChoiceKind kind, std::string_view item, std::map<ChoiceKind, std::string> others) {
    others.erase(kind);
    cases.push_back({code, kind, std::string(item), others,
                     "F" + std::to_string(code) + "_" + KindName(kind) + "_" + std::to_string(cases.size())});
  };
  // Every frame rate of each representative is tried, at the smallest size to keep conversions
  // short.
  for (int code : Representatives(ChoiceKind::FrameRate))
    for (std::string_view item : Items(code, ChoiceKind::FrameRate)) add(code, ChoiceKind::FrameRate, item, Small(code));
  for (int code : Representatives(ChoiceKind::Resolution)) {
    const auto items = Items(code, ChoiceKind::Resolution);
    // The format with the longest list tries every size; the others their
    // extremes and the sizes their encoder must round.
    const bool all = code == 1001;
    for (size_t i = 0; i < items.size(); ++i) {
      int w = 0, h = 0;
      const bool parsed = av_parse_video_size(&w, &h, std::string(items[i]).c_str()) == 0;
      // A size is odd when either side is not a multiple of the alignment, e.g. 175*144 under
      // alignment 2.
      const bool odd = parsed && (w % Alignment(code) || h % Alignment(code));
      // No Small() override here, since the size is the item under test.
      if (all || odd || i == 0 || i + 1 == items.size()) add(code, ChoiceKind::Resolution, items[i], {});
    }
  }
  for (int code : Representatives(ChoiceKind::VideoBitrate)) {
    const auto items = Items(code, ChoiceKind::VideoBitrate);
    // Only the first and last bit rates, the extremes of the list, are tried.
    add(code, ChoiceKind::VideoBitrate, items.front(), Small(code));
    add(code, ChoiceKind::VideoBitrate, items.back(), Small(code));
  }
  for (int code : Representatives(ChoiceKind::Scaling))
    for (std::string_view item : Items(code, ChoiceKind::Scaling)) add(code, ChoiceKind::Scaling, item, Small(code));
  for (int code : Representatives(ChoiceKind::SampleRate))
    for (std::string_view item : Items(code, ChoiceKind::SampleRate)) add(code, ChoiceKind::SampleRate, item, Small(code));
  for (int code : Representatives(ChoiceKind::AudioBitrate)) {
    // Each audio bit rate is tried at both ends of the format's sample-rate list.
    const auto rates = Items(code, ChoiceKind::SampleRate);
    for (std::string_view item : Items(code, ChoiceKind::AudioBitrate))
      for (std::string_view rate : {rates.front(), rates.back()}) {
        auto others = Small(code);
        // The sample rate goes into others and survives add, which erases only the AudioBitrate
        // entry.
        others[ChoiceKind::SampleRate] = std::string(rate);
        add(code, ChoiceKind::AudioBitrate, item, others);
      }
  }
  return cases;
}

// The rates an MPEG-1/2 output is expected to carry; the check takes the one nearest the chosen
// rate.
constexpr AVRational kMpegRates[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001},
                                     {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};

// Finds the encoder whose sample-rate list the check uses: the catalogue's libfaac maps to the
// native aac, a named codec is looked up by name, and with no audio codec in the profile the
// decoder's reported codec picks the encoder.
const AVCodec* AudioEncoderOf(int code, const std::string& decodedCodec) {
  const catalogue::Profile& p = *catalogue::ProfileFor(code);
  if (p.audioCodec == "libfaac") return avcodec_find_encoder_by_name("aac");
  if (!p.audioCodec.empty()) return avcodec_find_encoder_by_name(std::string(p.audioCodec).c_str());
  return avcodec_find_encoder(avcodec_descriptor_get_by_name(decodedCodec.c_str())->id);
}

class LimitItem : public ::testing::TestWithParam<ItemCase> {};

TEST_P(LimitItem, ConvertsToTheNearestValueTheEncoderTakes) {
  const ItemCase& c = GetParam();
  // The tested item is set last, so it wins over any entry in others.
  std::map<ChoiceKind, std::string> choices = c.others;
  choices[c.kind] = c.item;
  const std::string input = harness::IsAudioFormat(c.code) ? testmedia::ShortTone() : testmedia::ShortClip();
  const std::string out = testmedia::FreshDir("item") + "/out" + harness::OutputExt(c.code);
  const harness::Converted r = harness::Convert(input, out, harness::CatalogueRecord(c.code, choices));
  ASSERT_TRUE(r.added) << r.refusal;
  ASSERT_TRUE(r.end.Finished) << r.end.ExceptionMsg;

  const testmedia::Decoded d = testmedia::DecodeAll(out);
  ASSERT_TRUE(d.opened) << d.error;
  for (const auto& s : d.streams) {
    EXPECT_GT(s.frames, 0) << s.kind;
    EXPECT_EQ(s.errors, 0) << s.kind;
    EXPECT_EQ(s.nonMonotonic, 0) << s.kind;
  }
  const testmedia::Decoded::Stream* v = d.Find("video");
  const testmedia::Decoded::Stream* a = d.Find("audio");
  // Every format is expected to carry sound, video formats too, so a missing audio stream fails
  // before the kind-specific checks.
  ASSERT_NE(a, nullptr);
  switch (c.kind) {
    case ChoiceKind::FrameRate: {
      ASSERT_NE(v, nullptr);
      // The expected rate when the item is the non-numeric one that is not parsed.
      AVRational asked{25, 1};
      if (c.item != "保持原帧速率") {
        ASSERT_EQ(av_parse_video_rate(&asked, c.item.c_str()), 0);
      }
      double expected = av_q2d(asked);
      if (IsDisc(c.code)) {
        expected = 25;  // the norm's (PAL's) rate, whatever was chosen
      } else if (IsMpeg12(c.code)) {
        // The nearest rate of kMpegRates wins and ties keep the earlier one; e.g. 29 gives
        // 30000/1001 (0.97 off) rather than 30 (1 off).
        double best = 0;
        for (AVRational r : kMpegRates)
          if (best == 0 || std::fabs(av_q2d(r) - expected) < std::fabs(best - expected)) best = av_q2d(r);
        expected = best;
      }
      // ASF and RealMedia keep milliseconds: a short clip's rate reads a little off.
      const std::string ext = harness::OutputExt(c.code);
      const bool millis = ext == ".asf" || ext == ".wmv" || ext == ".rm";
      // Elsewhere the rate must match within 0.01 fps; in those containers within 5%, e.g. 1.25 at
      // 25 fps.
      EXPECT_NEAR(v->frameRate, expected, millis ? expected * 0.05 : 0.01);
      break;
    }
    case ChoiceKind::Resolution: {
      ASSERT_NE(v, nullptr);
      int w = 160, h = 120;  // the input's own for "保持原分辨率", or the disc's
      const std::string_view target = catalogue::ProfileFor(c.code)->targetType;
      if (target == "dvd") w = 720, h = 576;
      if (target == "svcd") w = 480, h = 576;
      if (target == "vcd") w = 352, h = 288;
      if (c.item != "保持原分辨率") {
        ASSERT_EQ(av_parse_video_size(&w, &h, c.item.c_str()), 0);
      }
      if (!target.empty()) {
        // The nearest of the sizes the disc's players take in PAL.
        const std::map<std::string_view, std::vector<std::pair<int, int>>> sizes = {
            {"dvd", {{720, 576}, {704, 576}, {352, 576}, {352, 288}}}, {"svcd", {{480, 576}}}, {"vcd", {{352, 288}}}};
        // Nearest by width difference plus height difference; e.g. 320*240 for dvd gives 352*288
        // (32+48=80) over 352*576 (32+336=368).
        std::pair<int, int> best = sizes.at(target).front();
        for (const auto& [sw, sh] : sizes.at(target))
          if (std::abs(sw - w) + std::abs(sh - h) < std::abs(best.first - w) + std::abs(best.second - h)) best = {sw, sh};
        std::tie(w, h) = best;
      }
      const int align = Alignment(c.code);
      // Integer division rounds down: 175 becomes 174 at alignment 2, 173 becomes 172 at alignment
      // 4.
      w = w / align * align, h = h / align * align;
      if (align == 4 && (w > 2048 || h > 1152)) {  // RealVideo's largest picture, the aspect kept
        // The smaller ratio keeps both sides within bounds; e.g. 4096*2160 scales by min(0.5,
        // 0.533)=0.5 to 2048*1080.
        const double scale = std::min(2048.0 / w, 1152.0 / h);
        w = int(w * scale) / 4 * 4, h = int(h * scale) / 4 * 4;
      }
      EXPECT_EQ(v->width, w);
      EXPECT_EQ(v->height, h);
      break;
    }
    case ChoiceKind::Scaling: {
      ASSERT_NE(v, nullptr);
      const std::map<std::string, double> aspects = {
          {"普通视频4:3模式", 4.0 / 3}, {"宽屏视频16:9模式", 16.0 / 9}, {"宽屏视频37:20模式", 37.0 / 20},
          {"宽屏视频47:20模式", 47.0 / 20}};
      auto it = aspects.find(c.item);
      // MPEG-1/2 carry only a few aspects of their own; the others any.
      if (it != aspects.end() && !IsMpeg12(c.code) && v->sarNum > 0) {
        // Display aspect is width times the sample aspect over height, e.g. 160*120 with sar 4:3
        // gives 640/360, about 1.78 (16:9), within 0.02; a zero sarNum skips the check.
        EXPECT_NEAR(double(v->width) * v->sarNum / (double(v->height) * v->sarDen), it->second, 0.02);
      }
      break;
    }
    case ChoiceKind::SampleRate: {
      const int asked = std::stoi(c.item);
      if (IsDisc(c.code)) {  // the disc's own rate, whatever was chosen
        EXPECT_EQ(a->sampleRate, catalogue::ProfileFor(c.code)->targetType == "dvd" ? 48000 : 44100);
        break;
      }
      const AVCodec* enc = AudioEncoderOf(c.code, a->codec);
      ASSERT_NE(enc, nullptr);
      // MP4 holds MP3 from 16 kHz up.
      const bool mp3InMp4 = harness::OutputExt(c.code) == ".mp4" && a->codec == "mp3";
      if (const int* list = enc->supported_samplerates) {
        bool listed = false;
        // The list ends in 0. The written rate must be in it, and no listed rate may lie nearer
        // the asked one; for MP3 in MP4, rates below 16000 are left out of that comparison.
        for (const int* r = list; *r; ++r) {
          listed = listed || *r == a->sampleRate;
          if (!mp3InMp4 || *r >= 16000) {
            EXPECT_GE(std::abs(*r - asked), std::abs(a->sampleRate - asked)) << "a nearer rate was there: " << *r;
          }
        }
        EXPECT_TRUE(listed) << a->sampleRate;
      } else if (a->codec != "amr_nb") {
        EXPECT_EQ(a->sampleRate, asked);
      } else {
        EXPECT_EQ(a->sampleRate, 8000);
      }
      break;
    }
    case ChoiceKind::VideoBitrate:
    case ChoiceKind::AudioBitrate:
      break;  // the encoder may round the rate; the file must decode, checked above
  }
}

// Each case becomes its own test, named by ItemCase::name; gtest takes only letters, digits and
// underscores there, which the F<code>_<kind>_<index> form keeps.
INSTANTIATE_TEST_SUITE_P(Catalogue, LimitItem, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
