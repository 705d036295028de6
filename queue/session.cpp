/*
 * Writes the queue as ini text, reads that text back and rebuilds a queue from it. SessionText
 * escapes each cell and writes the Source facts per entry. ParseSession splits the text into
 * sections, checks the header's version and entry count, then parses the entries in order, giving
 * up on the first problem. Parsing needs no queue, so a refused text leaves the queue untouched.
 * RestoreSession appends the parsed rows, skips inputs that are gone or no longer decode, stores a
 * fresh record pair for each and checks output names again.
 */
#include "queue/session.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <sstream>

#include "queue/entry.h"
#include "queue/entry_fields.h"
#include "queue/output_name.h"

namespace queue {
namespace {

constexpr int kVersion = 1;

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // A literal backslash is doubled so Unescape cannot take it for the start of an escape; a
      // tab becomes the two characters backslash and t.
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A lone backslash at the end, or an unknown escape such as backslash x, refuses the whole
    // value.
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

template <typename T>
bool ReadNumber(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  // Empty text and trailing characters ("12x") both fail, so a field must be exactly one number.
  return !text.empty() && ec == std::errc() && p == end;
}

std::string FactsText(const SourceFacts& f) {
  return std::to_string(f.durationUs) + " " + (f.video ? "1" : "0") + " " + (f.audio ? "1" : "0") + " " +
         std::to_string(f.channels) + " " + std::to_string(f.sampleRate);
}

std::optional<SourceFacts> ParseFacts(const std::string& text) {
  std::istringstream in(text);
  std::string d, v, a, c, r, rest;
  // Exactly five space-separated tokens are required; a sixth makes the last extraction succeed
  // and refuses the text.
  if (!(in >> d >> v >> a >> c >> r) || (in >> rest)) return std::nullopt;
  SourceFacts f;
  // The flags must be exactly "0" or "1": "12480000 1 1 2 44100" gives 12.48 s, video and audio, 2
  // channels, 44100 Hz.
  if (!ReadNumber(d, f.durationUs) || (v != "0" && v != "1") || (a != "0" && a != "1") ||
      !ReadNumber(c, f.channels) || !ReadNumber(r, f.sampleRate))
    return std::nullopt;
  f.video = v == "1";
  f.audio = a == "1";
  return f;
}

bool Finished(const Row& row) { return row[colProgress] == kFinishedProgress; }

// One section of the file: its name and its keys (the first of a name wins).
struct Section {
  std::string name;
  std::map<std::string, std::string> keys;
};

std::optional<std::vector<Section>> Sections(std::string_view text, std::string* error) {
  std::vector<Section> sections;
  size_t lineNo = 0;
  // The test `start <= size` lets a last line without a newline be read, and the breaks at `end ==
  // size` stop there, so a final newline adds no extra empty line.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // Strips the carriage return of CRLF line ends, so a file edited elsewhere still parses.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') {
      if (end == text.size()) break;
      continue;
    }
    if (line.front() == '[' && line.back() == ']') {
      sections.push_back({std::string(line.substr(1, line.size() - 2)), {}});
    } else if (const size_t eq = line.find('='); eq != std::string_view::npos && !sections.empty()) {
      sections.back().keys.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    } else {
      *error = "line " + std::to_string(lineNo) + " is neither a section nor a key";
      return std::nullopt;
    }
    if (end == text.size()) break;
  }
  return sections;
}

const std::string* Key(const std::map<std::string, std::string>& keys, const std::string& k) {
  const auto it = keys.find(k);
  // The pointer refers into the map and is valid only while the parsed sections live.
  return it == keys.end() ? nullptr : &it->second;
}

// Section [Entry<number>] into the session's rows and facts; false, with why
// set, when it is not such an entry.
bool ParseEntry(const Section& sec, int number, Session& s, std::string& why) {
  const std::string where = "entry " + std::to_string(number);
  // Sections must come as Entry1, Entry2 and so on in order; a missing or reordered one refuses
  // the file.
  if (sec.name != "Entry" + std::to_string(number)) {
    why = where + " is missing";
    return false;
  }
  const std::string* source = Key(sec.keys, "Source");
  const auto facts = source ? ParseFacts(*source) : std::nullopt;
  if (!facts) {
    why = where + ": no readable Source";
    return false;
  }
  Row row;
  // Every column, written counted from 1 as Column1 to Column27, must be present and unescape
  // cleanly.
  for (int c = 0; c < kColumnCount; ++c) {
    const std::string* cell = Key(sec.keys, "Column" + std::to_string(c + 1));
    const auto value = cell ? Unescape(*cell) : std::nullopt;
    if (!value) {
      why = where + ": column " + std::to_string(c + 1) + " is missing or badly escaped";
      return false;
    }
    row[c] = *value;
  }
  if (row[colInputFile].empty()) {
    why = where + ": no input file";
    return false;
  }
  // Row and facts are pushed together, keeping the two vectors aligned position for position.
  s.rows.push_back(std::move(row));
  s.facts.push_back(*facts);
  return true;
}

}  // namespace

std::string SessionText(const Queue& q, const std::string& lastAddFolder) {
  std::string out = "; QuorvaneMP3格式转换器: the conversion queue, written at every change\n";
  out += "[Session]\nVersion=" + std::to_string(kVersion) + "\n";
  out += "LastAddFolder=" + Escape(lastAddFolder) + "\n";
  out += "Entries=" + std::to_string(q.Count()) + "\n";
  for (int i = 0; i < q.Count(); ++i) {
    // A copy, so clearing the progress columns for the file does not touch the queue itself.
    Row row = q.RowAt(i);
    if (!Finished(row))
      for (int c : kProgressColumns) row[c].clear();
    out += "[Entry" + std::to_string(i + 1) + "]\n";
    out += "Source=" + FactsText(q.FactsAt(i)) + "\n";
    for (int c = 0; c < kColumnCount; ++c)
      out += "Column" + std::to_string(c + 1) + "=" + Escape(row[c]) + "\n";
  }
  return out;
}

std::optional<Session> ParseSession(std::string_view text, std::string* error) {
  std::string ignored;
  // When the caller passes no error string, `why` refers to a local one, so every helper always
  // has a place to write.
  std::string& why = error ? *error : ignored;
  const auto sections = Sections(text, &why);
  if (!sections) return std::nullopt;
  if (sections->empty() || (*sections)[0].name != "Session") {
    why = "no [Session] section at the start";
    return std::nullopt;
  }
  const auto& head = (*sections)[0].keys;
  int version = 0, entries = -1;
  const std::string* v = Key(head, "Version");
  if (!v || !ReadNumber(*v, version) || version != kVersion) {
    why = "version " + (v ? *v : std::string("(none)")) + " is not " + std::to_string(kVersion);
    return std::nullopt;
  }
  const std::string* n = Key(head, "Entries");
  // Entries must equal the number of sections after [Session]: Entries=2 needs exactly three
  // sections, so an extra or lost entry section refuses the file.
  if (!n || !ReadNumber(*n, entries) || entries < 0 || entries != static_cast<int>(sections->size()) - 1) {
    why = "the entry count does not match the entries";
    return std::nullopt;
  }
  Session s;
  const std::string* folder = Key(head, "LastAddFolder");
  // A missing LastAddFolder counts as empty (none yet); a present but badly escaped one refuses
  // the file.
  const auto unescapedFolder = folder ? Unescape(*folder) : std::optional<std::string>("");
  if (!unescapedFolder) {
    why = "a bad escape in LastAddFolder";
    return std::nullopt;
  }
  s.lastAddFolder = *unescapedFolder;
  for (int i = 1; i <= entries; ++i)
    if (!ParseEntry((*sections)[i], i, s, why)) return std::nullopt;
  return s;
}

RestoreResult RestoreSession(Queue& q, const Session& session, const OutputNaming& naming) {
  RestoreResult result;
  for (size_t i = 0; i < session.rows.size(); ++i) {
    const Row& row = session.rows[i];
    const std::string& input = row[colInputFile];
    std::error_code ec;
    // The error_code overload reports an unreadable or missing path as false instead of throwing,
    // so it counts as vanished.
    if (!std::filesystem::is_regular_file(input, ec)) {
      result.vanished.push_back(input);
      continue;
    }
    // Entries that no longer decode, and those that meet a full queue or no free pair, all go to
    // the unknown list.
    if (!DecodeEntry(row) || q.Full() || q.NextFreePair() < 0) {
      result.unknown.push_back(input);
      continue;
    }
    Row restored = row;
    if (!Finished(restored))
      for (int c : kProgressColumns) restored[c].clear();
    // Position and pair are read before Append changes the count; the records go into the first
    // free pair.
    const int at = q.Count();
    const int pair = q.NextFreePair();
    // Facts shorter than rows fall back to default facts, which mark the input's length as
    // unknown.
    q.Append(restored, i < session.facts.size() ? session.facts[i] : SourceFacts{});
    TInputOptions in = InitInputOptions();
    in.FileName = input;
    q.StorePair(pair, in, OutputRecordOfRow(restored));
    // A search that gives up leaves the name as it was: the start settles it,
    // or refuses the batch saying why.
    std::string name = restored[colOutputFile];
    if (!Finished(restored))
      if (std::string free = FreeOutputName(q, at, name, naming); !free.empty()) name = std::move(free);
    // Runs for finished entries too, with their name unchanged.
    SetOutputName(q, at, name, naming.folder);
    ++result.restored;
  }
  return result;
}

}  // namespace queue
