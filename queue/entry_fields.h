// The per-file settings of a queue entry, described once.
//
// Every setting that a format profile gives, that a choice list may override
// and that the engine gets in a task's output record is one row of one table
// (EntryFields()): the working field that holds it while a format is loaded,
// the queue column that keeps it as text (the row is the master copy; a
// setting without a column always has its reset value), the profile value it
// is loaded from, the choice list that overrides it, and the rule that puts
// its text into the engine's output record. Loading a profile, applying the
// choices, writing an entry's columns, reading them back and building the
// output record are loops over that table; none of them names a setting, so a
// new per-file setting is a new row (and its working field, column and
// profile value), not a new code path.
//
// Texts: strings as they are, numbers in decimal, flags "True" or "False".
// A text that means "keep the source's value" or "left to the engine" (empty,
// "AUTO", -1, -1000, -2000: catalogue::kKeepSource and its neighbours) leaves
// its record field at the engine's initial value. Plain C++; any thread, no
// shared state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "catalogue/choice_lists.h"
#include "catalogue/profiles.h"
#include "catalogue/working_fields.h"
#include "engine/options.h"
#include "queue/queue.h"

namespace queue {

inline constexpr int kNoColumn = -1;
inline constexpr std::string_view kTrue = "True";
inline constexpr std::string_view kFalse = "False";

using WorkingMember = std::variant<std::string catalogue::WorkingFields::*, int32_t catalogue::WorkingFields::*,
                                   bool catalogue::WorkingFields::*>;
using ProfileMember = std::variant<std::monostate, std::string_view catalogue::Profile::*,
                                   int32_t catalogue::Profile::*, bool catalogue::Profile::*>;
// Puts a setting's text into the output record; `all` gives the entry's other
// settings to the rules that depend on them.
using RecordRule = void (*)(std::string_view text, const catalogue::WorkingFields& all, TOutputOptions& out);

enum class FieldType { Text, Number, Flag };

struct EntryField {
  std::string_view name;  // the working field, "Video_FrameSize"
  std::string_view key;   // its name in listings, "frame_size"
  int column;             // the queue column that keeps it, or kNoColumn
  WorkingMember working;
  ProfileMember profile;  // monostate: no profile sets it
  RecordRule toRecord;
  std::optional<catalogue::ChoiceKind> choice;  // the list that overrides it
  // How that list's shown text reads for this setting; nullptr =
  // catalogue::ChoiceValue (a list that sets two settings reads differently for each).
  std::string (*fromChoice)(std::string_view shownText) = nullptr;

  FieldType Type() const { return static_cast<FieldType>(working.index()); }
  bool FromProfile() const { return !std::holds_alternative<std::monostate>(profile); }
};

// The table, in column order; settings without a column last.
std::span<const EntryField> EntryFields();

// A setting as text, and back (a number that does not read leaves the field).
std::string FieldText(const catalogue::WorkingFields& w, const EntryField& f);
void SetFieldText(catalogue::WorkingFields& w, const EntryField& f, std::string_view text);
// True for the texts that leave a record field at the engine's initial value.
bool LeavesInitialValue(std::string_view text);

// Resets the settings, then loads the profile's values.
void LoadProfile(catalogue::WorkingFields& w, const catalogue::Profile& profile);
// A choice list's shown text into the settings it overrides.
void ApplyChoice(catalogue::WorkingFields& w, catalogue::ChoiceKind kind, std::string_view shownText);
// All six lists, as a newly added entry takes them over its profile.
void ApplyChoices(catalogue::WorkingFields& w, const catalogue::ChoiceState& shown);

// The settings an entry's columns hold (settings without a column at their
// reset value), and the columns of settings.
catalogue::WorkingFields SettingsOfRow(const Row& row);
void WriteSettings(const catalogue::WorkingFields& w, Row& row);

// The engine's initial output record with every setting applied to it. The
// record is built anew each time: nothing of an earlier record survives.
TOutputOptions OutputRecord(const catalogue::WorkingFields& w);
TOutputOptions OutputRecordOfRow(const Row& row);

}  // namespace queue
