/*
 * Thin wrappers over FFmpeg: error texts, a run-time library version check, file URLs, frame and
 * packet allocation that throws on failure, and a parser for key=value option text.
 */
#include "engine/av_helpers.h"

extern "C" {
#include <libswresample/swresample.h>
}

#include <new>

namespace av {

std::string ErrorText(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  // av_strerror fails for a code it does not know, and the number is reported instead.
  if (av_strerror(err, buf, sizeof buf) < 0) return "Error number " + std::to_string(err);
  return buf;
}

bool CheckLibraryVersions(std::string* error) {
  struct Library {
    const char* name;
    unsigned built;
    unsigned (*running)();
  };
  const Library libraries[] = {
      {"libavutil", LIBAVUTIL_VERSION_INT, avutil_version},
      {"libavcodec", LIBAVCODEC_VERSION_INT, avcodec_version},
      {"libavformat", LIBAVFORMAT_VERSION_INT, avformat_version},
      {"libavfilter", LIBAVFILTER_VERSION_INT, avfilter_version},
      {"libswscale", LIBSWSCALE_VERSION_INT, swscale_version},
      {"libswresample", LIBSWRESAMPLE_VERSION_INT, swresample_version},
  };
  for (const Library& lib : libraries) {
    const unsigned running = lib.running();
    // Only major versions must match; a running 60.y library passes a 60.x build, while 61 fails.
    if (AV_VERSION_MAJOR(running) == AV_VERSION_MAJOR(lib.built)) continue;
    *error = std::string(lib.name) + " " + std::to_string(AV_VERSION_MAJOR(running)) + "." +
             std::to_string(AV_VERSION_MINOR(running)) + " does not match the version " +
             std::to_string(AV_VERSION_MAJOR(lib.built)) + " the engine was built for";
    return false;
  }
  return true;
}

std::string FileUrl(const std::string& path) { return "file:" + path; }

FramePtr MakeFrame() {
  FramePtr f(av_frame_alloc());
  // A null result becomes std::bad_alloc, so callers never receive a null frame.
  if (!f) throw std::bad_alloc();
  return f;
}

PacketPtr MakePacket() {
  PacketPtr p(av_packet_alloc());
  if (!p) throw std::bad_alloc();
  return p;
}

std::string Dict::FirstKey() const {
  // An empty key with AV_DICT_IGNORE_SUFFIX matches any entry, so this yields the first one, or an
  // empty string when none are left.
  const AVDictionaryEntry* e = av_dict_get(d_, "", nullptr, AV_DICT_IGNORE_SUFFIX);
  return e ? e->key : std::string();
}

namespace {

std::string_view Trim(std::string_view s) {
  // Only space, tab and CR count as blanks, so lines ending in CR LF parse cleanly.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

bool ParseOptionLines(std::string_view text, OptionList& out, std::string* badLine) {
  while (!text.empty()) {
    // Both a newline and ';' end an entry, so "a=1;b=2" gives two pairs and no value can contain
    // ';'.
    const size_t end = text.find_first_of("\n;");
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The '#' test comes after trimming, so indented comment lines are skipped too.
    if (line.empty() || line.front() == '#') continue;
    const size_t eq = line.find('=');
    // A line without '=' or one starting with it, such as "=x", fails, and the pairs already
    // parsed stay in out.
    if (eq == std::string_view::npos || eq == 0) {
      if (badLine) *badLine = std::string(line);
      return false;
    }
    // The split is at the first '=', so "k=a=b" maps k to "a=b", and an empty value is allowed.
    out.emplace_back(std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))));
  }
  return true;
}

}  // namespace av
