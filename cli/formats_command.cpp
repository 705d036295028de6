// quorvane-cli formats [--json]: the catalogue.
#include <cstdio>
#include <iostream>

#include "catalogue/choice_lists.h"
#include "catalogue/formats.h"
#include "catalogue/profiles.h"
#include "catalogue/working_fields.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "queue/entry_fields.h"

namespace cli {
namespace {

// Indexed by the number of each choice kind, together with ChoiceKind(k), so this order must match
// ChoiceKind.
constexpr const char* kChoiceKeys[] = {"resolution",    "video_bitrate", "frame_rate",
                                       "audio_bitrate", "sample_rate",   "scaling"};

void WriteFormat(JsonWriter& j, const catalogue::Entry& e) {
  const int code = e.formatCode();
  j.BeginObject();
  j.Key("selection_code").Int(e.selectionCode());
  j.Key("format_code").Int(code);
  j.Key("category").Int(e.category->position);
  j.Key("category_caption").String(e.category->caption);
  j.Key("index").Int(e.format->index);
  j.Key("title").String(e.format->title);
  j.Key("description").String(e.format->description);
  j.Key("extension").String(catalogue::ExtensionFromTitle(e.format->title));
  j.Key("choices").BeginObject();
  // Items, default position and enabled state are written for each of the format's six lists.
  const catalogue::FormatChoices& choices = *catalogue::ChoicesFor(code);
  for (int k = 0; k < catalogue::kChoiceKinds; ++k) {
    j.Key(kChoiceKeys[k]).BeginObject();
    j.Key("items").BeginArray();
    for (std::string_view item : choices.lists[k].list->items) j.String(item);
    j.EndArray();
    j.Key("default").Int(choices.lists[k].defaultPosition);
    j.Key("enabled").Bool(catalogue::ListEnabled(code, catalogue::ChoiceKind(k)));
    j.EndObject();
  }
  j.EndObject();
  // The profile is loaded into fresh working fields and written as the queue's field table
  // describes it. So the keys, and which fields come from a profile, follow queue/entry_fields.h
  // rather than the Profile struct.
  catalogue::WorkingFields w;
  queue::LoadProfile(w, *catalogue::ProfileFor(code));
  j.Key("profile").BeginObject();
  for (const queue::EntryField& f : queue::EntryFields()) {
    if (!f.FromProfile()) continue;
    const std::string text = queue::FieldText(w, f);
    j.Key(f.key);
    switch (f.Type()) {
      case queue::FieldType::Text: j.String(text); break;
      // A number field is kept as text and turned back into an integer; a flag is true only when
      // its text equals queue::kTrue.
      case queue::FieldType::Number: j.Int(std::stoi(text)); break;
      case queue::FieldType::Flag: j.Bool(text == queue::kTrue); break;
    }
  }
  j.EndObject();
  j.EndObject();
}

}  // namespace

int FormatsCommand(const Args& args) {
  ParsedArgs parsed;
  std::string error;
  if (!ParseArgs("formats", args, {{"json"}, {"help", false, 'h'}}, &parsed, &error)) return UsageError(error);
  // Help prints the usage and exits 0 before any other check is made.
  if (parsed.Has("help")) return std::cout << UsageText(), 0;
  // The formats command takes no operand; the first one given is named in the error.
  if (!parsed.operands.empty()) return UsageError("formats takes no file: " + parsed.operands.front());
  const bool json = parsed.Has("json");
  const auto all = catalogue::EveryFormat();
  if (json) {
    JsonWriter j;
    j.BeginArray();
    for (const catalogue::Entry& e : all) WriteFormat(j, e);
    j.EndArray();
    std::cout << j.Text() << "\n";
    return 0;
  }
  // A heading is printed each time the category position changes, so entries of one category must
  // come together. A blank line comes before every heading except the one at position 0.
  int category = -1;
  for (const catalogue::Entry& e : all) {
    if (e.category->position != category) {
      category = e.category->position;
      std::cout << (category ? "\n" : "") << e.category->caption << "\n";
    }
    // The selection code is right-aligned in three columns and the extension left-aligned in six,
    // followed by the title.
    std::printf("  %3d  %-6s %s\n", e.selectionCode(),
                catalogue::ExtensionFromTitle(e.format->title).c_str(),
                std::string(e.format->title).c_str());
  }
  return 0;
}

}  // namespace cli
