/*
 * Keeps a queue row's selection code, choice string and setting columns in agreement when a format
 * or a choice changes, and checks typed renames. Every change is made on a copy of the row and
 * written back through Store, which clears the progress columns when any format or setting cell
 * differs. Settings always come from the catalogue profile with the entry's choices applied over
 * it, through LoadProfile and ApplyChoices.
 */
#include "queue/entry.h"

#include <charconv>
#include <filesystem>

#include "catalogue/formats.h"
#include "catalogue/profiles.h"
#include "queue/entry_fields.h"
#include "queue/output_name.h"
#include "queue/texts.h"

namespace queue {
namespace {

const catalogue::Format* FormatAt(const FormatChoice& f) {
  return catalogue::FindFormat(catalogue::GroupOfCategory(f.category), f.format);
}

int FormatCodeOf(const FormatChoice& f) {
  return catalogue::FormatCode(catalogue::GroupOfCategory(f.category), f.format);
}

// The position of a choice list's two digits in the choice string.
int ChoiceStringField(catalogue::ChoiceKind kind) {
  for (int i = 0; i < 6; ++i)
    if (catalogue::kChoiceStringOrder[i] == kind) return i;
  return 0;
}

// Writes the cells of row that differ from the entry's. When the entry's
// format or settings differ, its progress columns go as well: a finished
// mark and a real size describe a conversion of the settings it had, and
// until the next one the size shown is the estimate of the new ones.
void Store(Queue& q, int position, Row row) {
  const Row& before = q.RowAt(position);
  // Only cells from colSelectionCode to the last column are compared. The first difference clears
  // every progress column of the new row once and stops the scan.
  for (int c = colSelectionCode; c < kColumnCount; ++c)
    if (row[c] != before[c]) {
      for (int p : kProgressColumns) row[p].clear();
      break;
    }
  // Every cell is written back, the unchanged ones and the cleared progress cells included.
  for (int c = 0; c < kColumnCount; ++c) q.SetCell(position, c, row[c]);
}

}  // namespace

std::optional<FormatChoice> DecodeEntry(const Row& row) {
  const std::string& codeText = row[colSelectionCode];
  int code = 0;
  const char* end = codeText.data() + codeText.size();
  // The code must be a whole decimal with nothing after it, so an empty cell or text like "12a"
  // decodes to nothing.
  if (auto [p, ec] = std::from_chars(codeText.data(), end, code); codeText.empty() || ec != std::errc() || p != end)
    return std::nullopt;
  std::array<int, 6> positions{};
  if (!ParseChoiceString(row[colChoices], positions)) return std::nullopt;
  const catalogue::ListPositions lists = catalogue::DecodeSelectionCode(code);
  FormatChoice f{lists.category, lists.format, {}};
  // Both the format and its choice positions must exist in the catalogue; if either is missing,
  // the row decodes to nothing.
  if (!FormatAt(f) || !catalogue::ChoicesAt(FormatCodeOf(f), positions, f.choices)) return std::nullopt;
  return f;
}

std::optional<catalogue::WorkingFields> SettingsOf(const FormatChoice& format) {
  const catalogue::Profile* profile = FormatAt(format) ? catalogue::ProfileFor(FormatCodeOf(format)) : nullptr;
  if (!profile) return std::nullopt;
  catalogue::WorkingFields w;
  // LoadProfile resets the fields first, so nothing of an earlier format survives.
  LoadProfile(w, *profile);
  ApplyChoices(w, format.choices);
  return w;
}

std::string OutputExtension(const FormatChoice& format) {
  const catalogue::Format* f = FormatAt(format);
  return f ? catalogue::ExtensionFromTitle(f->title) : std::string();
}

void WriteFormat(const FormatChoice& format, const catalogue::WorkingFields& settings, Row& row) {
  WriteSettings(settings, row);
  row[colSelectionCode] = std::to_string(catalogue::SelectionCode(format.category, format.format));
  row[colChoices] = BuildChoiceString(catalogue::StringOrderPositions(format.choices));
}

bool ApplyFormat(Queue& q, int position, const FormatChoice& format, const OutputNaming& naming) {
  const auto settings = SettingsOf(format);
  if (!settings) return false;
  Row row = q.RowAt(position);
  WriteFormat(format, *settings, row);
  const std::string& current = row[colOutputFile];
  // Only the extension is replaced. A free name is searched for only when that gives a new name,
  // so reapplying the same format keeps the name as it is.
  std::string name = ReplaceExtension(current, OutputExtension(format));
  // A search that gives up leaves the plain name: the start settles it, or
  // refuses the batch saying why.
  if (name != current)
    if (std::string free = FreeOutputName(q, position, name, naming); !free.empty()) name = std::move(free);
  // Store writes the row still holding the old output name; SetOutputName then gives it the new
  // one with the folder.
  Store(q, position, row);
  SetOutputName(q, position, name, naming.folder);
  return true;
}

void ApplyChoice(Queue& q, int position, catalogue::ChoiceKind kind, int listPosition, std::string_view shownText) {
  Row row = q.RowAt(position);
  std::string& choices = row[colChoices];
  // A short or empty choice string is padded with '0' to the six two-digit fields before one field
  // is replaced.
  if (choices.size() < 12) choices.resize(12, '0');
  choices.replace(2 * ChoiceStringField(kind), 2, PositionText(listPosition));
  // Settings are read back from the row's columns, not from the profile, so only the fields tied
  // to this kind change.
  catalogue::WorkingFields settings = SettingsOfRow(row);
  queue::ApplyChoice(settings, kind, shownText);
  WriteSettings(settings, row);
  Store(q, position, row);
}

RenameCheck CheckRename(const Queue& q, int position, std::string_view typed, const OutputNaming& naming) {
  if (typed.empty()) return {};
  const auto refused = [](std::string message) { return RenameCheck{RenameCheck::Refused, {}, std::move(message)}; };
  if (typed.find('/') != std::string_view::npos || typed.find('\0') != std::string_view::npos)
    return refused("文件名不能包含字符“/”！");
  const auto format = DecodeEntry(q.RowAt(position));
  // The extension comes from the decoded format or, when the row names none, from the current
  // output name.
  const std::string ext = format ? OutputExtension(*format) : ExtensionOf(q.Cell(position, colOutputFile));
  std::string name = std::string(typed) + ext;
  if (name == "." || name == "..") return refused("“" + name + "”不能作为文件名！");
  // Typing the name the entry already has skips every clash check.
  if (name != q.Cell(position, colOutputFile)) {
    std::error_code ec;
    // Without overwrite, a taken name is replaced by a free numbered one. With overwrite, the name
    // stays but must not be a folder, another entry's output or an input of the queue.
    if (!naming.overwrite) {
      std::string error;
      name = FreeOutputName(q, position, name, naming, &error);
      if (name.empty()) return refused("没有可用的输出文件名：" + error);
    } else if (std::filesystem::is_directory(JoinPath(naming.folder, name), ec)) {
      return refused("“" + name + "”是一个文件夹，不能作为输出文件！");
    } else if (const auto clash = ClashOf(q, position, name, naming.folder)) {
      return refused(clash->withInput ? "“" + name + "”是转换列表中的输入文件，不能作为输出文件！"
                                      : "“" + name + "”已是文件“" + q.Cell(clash->other, colInputFile) +
                                            "”的输出文件！");
    }
  }
  // The length is checked in bytes on the final name, after any numbering.
  if (name.size() > kMaxFileNameBytes)
    return refused("文件名太长：连同扩展名不能超过" + std::to_string(kMaxFileNameBytes) + "个字节！");
  return {RenameCheck::Accepted, name, {}};
}

}  // namespace queue
