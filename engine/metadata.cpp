/*
 * Carries a file's tags, chapters and cover pictures from the demuxed input to the muxer.
 * GlobalTags filters the input's tags and lets the record override them, CopyChapters shifts and
 * clips chapters to the converted span, and CoversFor decides per output format which attached
 * pictures can be kept. KeepFromInput ties these to a TDemuxer and TMuxer, placing kept covers as
 * picture streams or, for Ogg, as a base64 picture block in the audio stream's tags.
 */
#include "engine/metadata.h"

#include "engine/demux.h"
#include "engine/mux.h"

#include <algorithm>
#include <cstring>
#include <string_view>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/base64.h>
#include <libavutil/mem.h>
}

namespace keep {
namespace {

// Input tags the writing end makes anew, or that describe the old encoding.
constexpr const char* kNotCarried[] = {"encoder", "major_brand", "minor_version", "compatible_brands", "iTunSMPB",
                                       "iTunNORM", "duration"};
// Keys starting with these are compared case-sensitively, unlike the whole names above, which
// match in any case.
constexpr const char* kNotCarriedPrefixes[] = {"id3v2_priv."};

// The record's keys and the input tags that mean the same.
struct Meaning {
  const char* key;
  std::vector<const char*> same;
};
// Setting a record key first removes every tag of the same meaning, so a record "artist" also
// drops an input "author".
const Meaning kMeanings[] = {
    {"creation_time", {"creation_time"}},
    {"date", {"date", "year"}},
    {"track", {"track"}},
    {"title", {"title"}},
    {"artist", {"artist", "author"}},
    {"author", {"artist", "author"}},
    {"copyright", {"copyright"}},
    {"comment", {"comment", "description"}},
    {"album", {"album"}},
    {"genre", {"genre"}},
};

// The picture types of ID3 and FLAC, by the names FFmpeg's readers give.
constexpr const char* kPictureTypes[] = {
    "Other", "32x32 pixels 'file icon'", "Other file icon", "Cover (front)", "Cover (back)", "Leaflet page",
    "Media (e.g. label side of CD)", "Lead artist/lead performer/soloist", "Artist/performer", "Conductor",
    "Band/Orchestra", "Composer", "Lyricist/text writer", "Recording Location", "During recording",
    "During performance", "Movie/video screen capture", "A bright coloured fish", "Illustration",
    "Band/artist logotype", "Publisher/Studio logotype"};
// The index of "Cover (front)" in kPictureTypes, used when a cover's comment names no type.
constexpr uint32_t kFrontCover = 3;

// A cover larger than this is left out of an Ogg comment header.
constexpr size_t kMaxCommentPicture = 8u << 20;

bool Carried(std::string_view key) {
  for (const char* k : kNotCarried)
    if (av_strcasecmp(k, std::string(key).c_str()) == 0) return false;
  for (const char* p : kNotCarriedPrefixes)
    if (key.substr(0, std::strlen(p)) == p) return false;
  return true;
}

// Loops since a dictionary may hold one key several times; each set with null removes one match.
void RemoveAll(AVDictionary** d, const char* key) {
  while (av_dict_get(*d, key, nullptr, 0)) av_dict_set(d, key, nullptr, 0);
}

const char* MimeOf(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_MJPEG: return "image/jpeg";
    case AV_CODEC_ID_PNG: return "image/png";
    case AV_CODEC_ID_GIF: return "image/gif";
    case AV_CODEC_ID_BMP: return "image/bmp";
    default: return nullptr;
  }
}

// The picture codecs each way of keeping a cover takes.
bool Holds(std::string_view format, AVCodecID id) {
  // MP4 and QuickTime take JPEG, PNG and BMP; every other way needs a MIME type from MimeOf, which
  // also admits GIF.
  if (format == "mp4" || format == "ipod" || format == "mov")
    return id == AV_CODEC_ID_MJPEG || id == AV_CODEC_ID_PNG || id == AV_CODEC_ID_BMP;
  return MimeOf(id) != nullptr;
}

void PutBE32(std::string& out, uint32_t v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}

std::string Tag(const AVDictionary* d, const char* key) {
  const AVDictionaryEntry* e = av_dict_get(d, key, nullptr, 0);
  return e ? e->value : std::string();
}

}  // namespace

void GlobalTags(AVDictionary** out, const AVDictionary* input, const av::OptionList& record) {
  const AVDictionaryEntry* e = nullptr;
  while ((e = av_dict_get(input, "", e, AV_DICT_IGNORE_SUFFIX)))
    if (Carried(e->key)) av_dict_set(out, e->key, e->value, 0);
  // Input tags go in first, so a record entry overwrites its own key and the tags its meaning
  // clears.
  for (const auto& [key, value] : record) {
    for (const Meaning& m : kMeanings)
      if (key == m.key)
        for (const char* same : m.same) RemoveAll(out, same);
    av_dict_set(out, key.c_str(), value.c_str(), 0);
  }
}

void StreamTags(AVDictionary** out, const AVDictionary* input) {
  for (const char* key : {"language", "title"})
    if (const AVDictionaryEntry* e = av_dict_get(input, key, nullptr, 0)) av_dict_set(out, key, e->value, 0);
}

CoverWay CoverWayOf(const AVOutputFormat* format) {
  const std::string_view name = format->name;
  if (name == "mp3" || name == "flac" || name == "mp4" || name == "ipod" || name == "mov")
    return CoverWay::PictureStream;
  if (name == "ogg") return CoverWay::PictureComment;
  return CoverWay::None;
}

Covers CoversFor(const AVFormatContext* input, const AVOutputFormat* format) {
  Covers c;
  const CoverWay way = CoverWayOf(format);
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* st = input->streams[i];
    // Only streams flagged as attached pictures with a non-empty packet count as covers.
    if (!(st->disposition & AV_DISPOSITION_ATTACHED_PIC) || st->attached_pic.size <= 0) continue;
    const AVCodecID id = st->codecpar->codec_id;
    const std::string what = std::string("the cover picture (") + avcodec_get_name(id) + ")";
    // Reasons are checked in order: no way to hold covers, an unsupported codec, then, for
    // comments only, more than 8 MiB.
    if (way == CoverWay::None) {
      c.leftOut.push_back(what + " is left out: the " + format->name + " format cannot hold it");
    } else if (!Holds(format->name, id)) {
      c.leftOut.push_back(what + " is left out: the " + format->name + " format cannot hold such a picture");
    } else if (way == CoverWay::PictureComment && size_t(st->attached_pic.size) > kMaxCommentPicture) {
      c.leftOut.push_back(what + " is left out: too large for a comment of the " + format->name + " format");
    } else {
      c.kept.push_back(st);
    }
  }
  return c;
}

std::string PictureComment(const AVStream* cover) {
  const char* mime = MimeOf(cover->codecpar->codec_id);
  // Without a MIME type no block can be built; an empty string tells the caller to add nothing.
  if (!mime) return {};
  uint32_t type = kFrontCover;
  const std::string named = Tag(cover->metadata, "comment");
  // The cover's comment tag is matched against the type names in any case; no match keeps the
  // front cover.
  for (uint32_t i = 0; i < std::size(kPictureTypes); ++i)
    if (av_strcasecmp(named.c_str(), kPictureTypes[i]) == 0) type = i;
  const std::string description = Tag(cover->metadata, "title");
  const AVPacket& pic = cover->attached_pic;

  // The block follows the FLAC picture layout: type, MIME length and text, description length and
  // text, width, height, depth, palette size, data length and data, each number a big-endian
  // 32-bit value.
  std::string block;
  PutBE32(block, type);
  PutBE32(block, static_cast<uint32_t>(std::strlen(mime)));
  block += mime;
  PutBE32(block, static_cast<uint32_t>(description.size()));
  block += description;
  PutBE32(block, static_cast<uint32_t>(std::max(cover->codecpar->width, 0)));
  PutBE32(block, static_cast<uint32_t>(std::max(cover->codecpar->height, 0)));
  PutBE32(block, 0);  // colour depth: not known, allowed to be 0
  PutBE32(block, 0);  // palette size: none
  PutBE32(block, static_cast<uint32_t>(pic.size));
  block.append(reinterpret_cast<const char*>(pic.data), static_cast<size_t>(pic.size));

  // AV_BASE64_SIZE counts the terminator, so the string is cut back to the encoded length
  // afterwards.
  std::string text(AV_BASE64_SIZE(block.size()), '\0');
  if (!av_base64_encode(text.data(), static_cast<int>(text.size()), reinterpret_cast<const uint8_t*>(block.data()),
                        static_cast<int>(block.size())))
    return {};
  text.resize(std::strlen(text.c_str()));
  return text;
}

int CopyChapters(const AVFormatContext* input, AVFormatContext* output, int64_t zeroUs, int64_t startUs,
                 int64_t lengthUs) {
  int copied = 0;
  for (unsigned i = 0; i < input->nb_chapters; ++i) {
    const AVChapter* in = input->chapters[i];
    const AVRational tb = in->time_base;
    if (tb.num <= 0 || tb.den <= 0 || in->end < in->start) continue;
    // Chapters are moved by the input's zero point and clipped to the span: with time base 1/1000,
    // a chapter 10000..20000, zero 0, start 15 s and length 3 s becomes 15000..18000.
    const int64_t offset = av::FromMicros(zeroUs, tb);
    const int64_t first = av::FromMicros(startUs, tb);
    // A length of 0 or less leaves the end open.
    const int64_t last = lengthUs > 0 ? av::FromMicros(startUs + lengthUs, tb) : INT64_MAX;
    const int64_t start = std::max(in->start - offset, first);
    const int64_t end = std::min(in->end - offset, last);
    // Clipped to nothing, it is dropped; a zero-length result survives only when the input chapter
    // was already zero-length.
    if (end < start || (end == start && in->end > in->start)) continue;
    auto* ch = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    // A failed allocation stops copying; the count returned tells how many made it.
    if (!ch) break;
    ch->id = in->id;
    ch->time_base = tb;
    ch->start = start;
    ch->end = end;
    av_dict_copy(&ch->metadata, in->metadata, 0);
    auto* grown = static_cast<AVChapter**>(
        av_realloc_array(output->chapters, output->nb_chapters + 1, sizeof(AVChapter*)));
    if (!grown) {
      av_dict_free(&ch->metadata);
      av_free(ch);
      break;
    }
    output->chapters = grown;
    output->chapters[output->nb_chapters++] = ch;
    ++copied;
  }
  return copied;
}

void KeepFromInput(const TDemuxer& in, TMuxer& out, const TOutputPlan& plan, int audioSlot,
                   const std::function<void(const std::string&)>& note) {
  const AVFormatContext* ic = in.Context();
  // Ogg keeps a file's tags as comments of its streams: those of the sound
  // converted are the file's.
  if (std::string_view(ic->iformat->name) == "ogg" && in.AudioStream() >= 0) {
    av::Dict tags;
    av_dict_copy(tags.Out(), in.Stream(in.AudioStream())->metadata, 0);
    av_dict_copy(tags.Out(), ic->metadata, 0);
    out.KeepTags(tags.Get());
  } else {
    out.KeepTags(ic->metadata);
  }
  out.KeepChapters(ic, in.ZeroUs(), in.TrimStartUs(), plan.length);
  const Covers covers = CoversFor(ic, plan.format);
  for (const std::string& reason : covers.leftOut) note(reason);
  for (const AVStream* cover : covers.kept) {
    // Otherwise the way is PictureComment, since CoversFor keeps nothing when it is None; without
    // an audio slot the cover is not written.
    if (CoverWayOf(plan.format) == CoverWay::PictureStream) {
      out.DeclareCover(cover);
    } else if (audioSlot >= 0) {
      const std::string comment = PictureComment(cover);
      if (!comment.empty()) out.AddTag(audioSlot, "METADATA_BLOCK_PICTURE", comment);
    }
  }
}

}  // namespace keep
