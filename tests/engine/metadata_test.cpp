// What a user's files carry beyond pictures and sound survives the
// conversion: tags (Chinese ones too), cover pictures, chapters, the
// streams' language and title; the record's Info wins over the input's tags.
#include <gtest/gtest.h>

#include "tests/engine/engine_harness.h"
#include "tests/engine/test_media.h"

namespace {

// The tags a reader sees: the container's, and for Ogg, where they are
// comments of the sound stream, the sound stream's.
std::map<std::string, std::string> TagsOf(const testmedia::Decoded& d) {
  std::map<std::string, std::string> tags = d.metadata;
  if (const testmedia::Decoded::Stream* a = d.Find("audio"); a && d.format == "ogg") tags.insert(a->tags.begin(), a->tags.end());
  return tags;
}

std::string Tag(const std::map<std::string, std::string>& tags, const std::string& key) {
  for (const auto& [k, v] : tags)
    if (strcasecmp(k.c_str(), key.c_str()) == 0) return v;
  return "(none)";
}

testmedia::Decoded ConvertOk(const std::string& input, const std::string& name, const TOutputOptions& record) {
  const std::string out = testmedia::FreshDir("tags") + "/" + name;
  const harness::Converted c = harness::Convert(input, out, record);
  EXPECT_TRUE(c.end.Finished) << name << ": " << c.refusal << c.end.ExceptionMsg;
  return testmedia::DecodeAll(out);
}

TEST(Metadata, TagsCoverAndChaptersReachEveryContainerThatHoldsThem) {
  const struct {
    int format;
    const char* name;
    bool chapters;  // the container holds chapters
  } outputs[] = {
      {100, "song.mp3", true}, {104, "song.m4a", true}, {110, "song.flac", false},
      {105, "song.ogg", false}, {1001, "song.mp4", true},
  };
  for (const std::string& input : {testmedia::TaggedMp3(), testmedia::TaggedM4a()}) {
    for (const auto& o : outputs) {
      SCOPED_TRACE(input + " -> " + o.name);
      const testmedia::Decoded d = ConvertOk(input, o.name, harness::CatalogueRecord(o.format));
      const auto tags = TagsOf(d);
      EXPECT_EQ(Tag(tags, "title"), "标题 Title");
      EXPECT_EQ(Tag(tags, "artist"), "艺术家");
      EXPECT_EQ(Tag(tags, "album"), "Album");
      EXPECT_EQ(Tag(tags, "date").substr(0, 4), "2020");
      EXPECT_EQ(Tag(tags, "track"), "3/12");
      EXPECT_EQ(Tag(tags, "genre"), "Rock");
      EXPECT_EQ(Tag(tags, "comment"), "注释");
      const testmedia::Decoded::Stream* cover = d.Find("picture");
      ASSERT_NE(cover, nullptr) << "the cover picture is lost";
      EXPECT_GT(cover->pictureBytes, 100);
      EXPECT_EQ(d.Find("video"), nullptr) << "the cover became a video stream";
      ASSERT_NE(d.Find("audio"), nullptr);
      EXPECT_EQ(d.Find("audio")->errors, 0);
      if (o.chapters) {
        EXPECT_EQ(d.chapters, (std::vector<std::string>{"第一章", "Two"}));
      }
    }
  }
}

// A cover kept as an Ogg picture comment is a cover again when that file is
// converted on.
TEST(Metadata, AnOggPictureCommentComesBackAsACover) {
  const std::string ogg = testmedia::FreshDir("ogg-cover") + "/song.ogg";
  ASSERT_TRUE(harness::Convert(testmedia::TaggedM4a(), ogg, harness::CatalogueRecord(105)).end.Finished);
  const testmedia::Decoded d = ConvertOk(ogg, "again.mp3", harness::CatalogueRecord(100));
  ASSERT_NE(d.Find("picture"), nullptr);
  EXPECT_EQ(Tag(TagsOf(d), "title"), "标题 Title");
}

// The record's Info is what the user asked for: it replaces the input's
// tags of the same meaning and leaves the others.
TEST(Metadata, TheRecordsInfoWinsOverTheInputsTags) {
  TOutputOptions o = harness::CatalogueRecord(100);
  o.Info.Title = "新标题";
  o.Info.Author = "Someone else";
  o.Info.Year = 1999;
  const auto tags = TagsOf(ConvertOk(testmedia::TaggedM4a(), "info.mp3", o));
  EXPECT_EQ(Tag(tags, "title"), "新标题");
  EXPECT_EQ(Tag(tags, "artist"), "Someone else");
  EXPECT_EQ(Tag(tags, "date"), "1999");
  EXPECT_EQ(Tag(tags, "album"), "Album");
  EXPECT_EQ(Tag(tags, "comment"), "注释");
}

// A cover goes only where the container has a place for pictures: formats
// with video never turn it into a moving picture, and sound-only formats
// without such a place drop it.
TEST(Metadata, ACoverNeverBecomesAVideoStream) {
  for (const auto& [format, name] : {std::pair{0, "song.avi"}, {5, "song.mkv"}, {102, "song.wav"}, {10, "song.wmv"}}) {
    SCOPED_TRACE(name);
    const testmedia::Decoded d = ConvertOk(testmedia::TaggedMp3(), name, harness::CatalogueRecord(format));
    EXPECT_EQ(d.Find("video"), nullptr);
    EXPECT_NE(d.Find("audio"), nullptr);
  }
}

TEST(Metadata, StreamsKeepTheirLanguageAndTitleUnlessTheRecordSetsOne) {
  const std::string dir = testmedia::FreshDir("stream-tags");
  const std::string input = dir + "/in.mkv";
  ASSERT_TRUE(testmedia::Ffmpeg("-i '" + testmedia::Clip() + "' -c copy -metadata:s:v language=jpn "
                                "-metadata:s:v title=画面 -metadata:s:a language=chi -metadata:s:a title=国语 '" +
                                input + "'"));
  testmedia::Decoded d = ConvertOk(input, "out.mkv", harness::CatalogueRecord(5));
  EXPECT_EQ(d.Find("video")->language, "jpn");
  EXPECT_EQ(d.Find("video")->title, "画面");
  EXPECT_EQ(d.Find("audio")->language, "chi");
  EXPECT_EQ(d.Find("audio")->title, "国语");
  TOutputOptions o = harness::CatalogueRecord(1001);
  o.AudioLanguage = "eng";
  d = ConvertOk(input, "out.mp4", o);
  EXPECT_EQ(d.Find("audio")->language, "eng");
  EXPECT_EQ(d.Find("video")->language, "jpn");
}

// Chapters follow a start offset and a length: shifted, cut, and those
// outside the converted part left out.
TEST(Metadata, ChaptersFollowTheConvertedPart) {
  TOutputOptions o = harness::CatalogueRecord(104);
  o.TimeStart = 1200000;
  const testmedia::Decoded d = ConvertOk(testmedia::TaggedMp3(), "late.m4a", o);
  EXPECT_EQ(d.chapters, std::vector<std::string>{"Two"});
}

}  // namespace
