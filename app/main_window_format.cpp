// The main window: categories, formats and the six choice lists.
#include <QScopedValueRollback>

#include "app/main_window.h"
#include "catalogue/formats.h"
#include "catalogue/profiles.h"
#include "queue/entry.h"
#include "queue/entry_fields.h"
#include "queue/format_profile.h"
#include "resources/pictures.h"

using catalogue::ChoiceKind;

namespace {
QIcon GroupIcon(int group) { return pictures::GroupIcon(group); }
}  // namespace

// Refills the format list for the chosen category, then selects its first format. The format list
// is cleared and repainted first, so it never shows formats of the previous category while the new
// ones are added.
void TForm1::Button2Click() {
  bsSkinOfficeComboBox1->clear();
  bsSkinOfficeComboBox1->repaint();
  // The category list is filled only once, when it is still empty. Its signals are blocked during
  // the fill and the reset to index 0, so no change handler runs partway through.
  if (bsSkinOfficeComboBox2->count() == 0) {
    const QSignalBlocker quiet(bsSkinOfficeComboBox2);
    for (const catalogue::Category& c : catalogue::Categories())
      bsSkinOfficeComboBox2->AddFormatItem(GroupIcon(c.icon), QString::fromUtf8(c.caption), {});
    bsSkinOfficeComboBox2->setCurrentIndex(0);
  }
  // The category position is mapped to a group, and the format list is filled with only that
  // group's formats, each with the group's icon. Signals are blocked here too, so adding the first
  // item triggers no format change.
  const int group = catalogue::GroupOfCategory(bsSkinOfficeComboBox2->currentIndex());
  {
    const QSignalBlocker quiet(bsSkinOfficeComboBox1);
    for (const catalogue::Format& f : catalogue::FormatsOfGroup(group))
      bsSkinOfficeComboBox1->AddFormatItem(GroupIcon(group), QString::fromUtf8(f.title),
                                           QString::fromUtf8(f.description));
  }
  // Selecting position 0 also runs the whole format-change path once, because SelectFormat calls
  // the handler itself.
  SelectFormat(0);
}

// The index is set silently and the handler is then called directly. This way the refill runs
// exactly once, even when the position equals the current one and the combo box would emit
// nothing.
void TForm1::SelectCategory(int position) {
  {
    const QSignalBlocker quiet(bsSkinOfficeComboBox2);
    bsSkinOfficeComboBox2->setCurrentIndex(position);
  }
  bsSkinOfficeComboBox2Change();
}

void TForm1::SelectFormat(int position) {
  {
    const QSignalBlocker quiet(bsSkinOfficeComboBox1);
    bsSkinOfficeComboBox1->setCurrentIndex(position);
  }
  bsSkinOfficeComboBox1Change();
}

void TForm1::bsSkinOfficeComboBox2Change() { Button2Click(); }

// The choice lists are first refilled with the new format's defaults. Only after that is a
// selected entry given the profile and the whole format. When holdEntryWrites_ is set, for example
// while a selected entry is being shown, the entry is left as it is.
void TForm1::bsSkinOfficeComboBox1Change() {
  Button18Click();
  const int row = SelectedEntry();
  if (row < 0 || holdEntryWrites_) return;
  Button5Click();
  queue::ApplyFormat(queue_, row, CurrentFormat(), Naming());
  lvFiles->setFocus();
}

// Maps each of the six kinds to its combo box. Callers loop over 0 to kChoiceKinds - 1 and
// dereference the result without a check, so the nullptr fallback must never be reached by a
// listed kind.
app::TChoiceCombo* TForm1::ChoiceList(ChoiceKind kind) const {
  switch (kind) {
    case ChoiceKind::Resolution: return bsSkinComboBox1;
    case ChoiceKind::VideoBitrate: return bsSkinComboBox2;
    case ChoiceKind::FrameRate: return bsSkinComboBox9;
    case ChoiceKind::AudioBitrate: return bsSkinComboBox3;
    case ChoiceKind::SampleRate: return bsSkinComboBox10;
    case ChoiceKind::Scaling: return bsSkinComboBox4;
  }
  return nullptr;
}

void TForm1::Button18Click() {
  // The refill shows the new format's defaults; the format change then gives
  // the entry the whole format at once.
  const QScopedValueRollback hold(holdEntryWrites_, true);
  // Every list is emptied first, so a format without a choice table leaves all six lists blank
  // rather than showing the previous format's items.
  for (int k = 0; k < catalogue::kChoiceKinds; ++k) ChoiceList(ChoiceKind(k))->Refill({});
  const int category = bsSkinOfficeComboBox2->currentIndex();
  const int format = bsSkinOfficeComboBox1->currentIndex();
  const int group = catalogue::GroupOfCategory(category);
  // The trant number depends only on the group and the format position, so it is reset on every
  // format change.
  All_Trant_Number = catalogue::TrantNumber(group, format);
  W.Video_DisableVideo = false;
  const int code = catalogue::FormatCode(group, format);
  const catalogue::FormatChoices* choices = catalogue::ChoicesFor(code);
  // With no choice table there is nothing to fill, but the enabled state is still recomputed from
  // the new format.
  if (!choices) return UpdateChoiceListsEnabled();
  for (int k = 0; k < catalogue::kChoiceKinds; ++k) {
    const catalogue::ChoiceAssignment& a = choices->lists[k];
    QStringList items;
    for (std::string_view item : a.list->items) items << QString::fromUtf8(item.data(), item.size());
    app::TChoiceCombo* list = ChoiceList(ChoiceKind(k));
    list->Refill(items);
    // Each list starts on the format's own default position, taken from the same assignment its
    // items came from.
    list->SelectPosition(a.defaultPosition);
  }
  UpdateChoiceListsEnabled();
}

void TForm1::UpdateChoiceListsEnabled() {
  // A list is open while the settings are (locked during a batch, which a
  // selection's refill must not undo) and its format has a use for it (an
  // audio format none for the four video lists).
  const bool unlocked = bsSkinOfficeComboBox2->isEnabled();
  // The format code is recomputed from the two combo boxes, the same way Button18Click computes
  // it, so the enabled state always matches the lists just filled.
  const int code = catalogue::FormatCode(
      catalogue::GroupOfCategory(bsSkinOfficeComboBox2->currentIndex()),
      bsSkinOfficeComboBox1->currentIndex());
  for (int k = 0; k < catalogue::kChoiceKinds; ++k)
    ChoiceList(ChoiceKind(k))->setEnabled(unlocked && catalogue::ListEnabled(code, ChoiceKind(k)));
}

void TForm1::Button6Click() { W.Reset(); }

void TForm1::Button5Click() {
  const int trant = queue::LoadFormatProfile(W, bsSkinOfficeComboBox2->currentIndex(),
                                             bsSkinOfficeComboBox1->currentIndex(),
                                             OutputFolder(), OverwriteChosen());
  // A negative result keeps the previous trant number.
  if (trant >= 0) All_Trant_Number = trant;
}

catalogue::ChoiceState TForm1::ShownChoices() const {
  catalogue::ChoiceState s;
  for (int k = 0; k < catalogue::kChoiceKinds; ++k) {
    // Position and text are both recorded, since entries store the position and the profile uses
    // the text.
    s.position[k] = ChoiceList(ChoiceKind(k))->currentIndex();
    s.text[k] = ChoiceList(ChoiceKind(k))->currentText().toStdString();
  }
  return s;
}

void TForm1::Button13Click() { queue::ApplyChoices(W, ShownChoices()); }

queue::OutputNaming TForm1::Naming() const { return {FileOutPutPath, OverwriteChosen()}; }

queue::FormatChoice TForm1::CurrentFormat() {
  return {bsSkinOfficeComboBox2->currentIndex(), bsSkinOfficeComboBox1->currentIndex(),
          ShownChoices()};
}

void TForm1::ChoiceChanged(app::TChoiceCombo* list, ChoiceKind kind) {
  const int row = SelectedEntry();
  // Same guard as the format change: with no selected entry, or during a refill or an entry
  // display, a choice change writes nothing.
  if (row < 0 || holdEntryWrites_) return;
  const std::string text = list->currentText().toStdString();
  // The choice goes to the working profile W and to the selected queue row alike, so the two stay
  // in step.
  queue::ApplyChoice(W, kind, text);
  queue::ApplyChoice(queue_, row, kind, list->currentIndex(), text);
  lvFiles->setFocus();
}

void TForm1::bsSkinComboBox1Change() {
  ChoiceChanged(bsSkinComboBox1, ChoiceKind::Resolution);
}
void TForm1::bsSkinComboBox2Change() {
  ChoiceChanged(bsSkinComboBox2, ChoiceKind::VideoBitrate);
}
void TForm1::bsSkinComboBox3Change() {
  ChoiceChanged(bsSkinComboBox3, ChoiceKind::AudioBitrate);
}
void TForm1::bsSkinComboBox4Change() {
  ChoiceChanged(bsSkinComboBox4, ChoiceKind::Scaling);
}
void TForm1::bsSkinComboBox9Change() {
  ChoiceChanged(bsSkinComboBox9, ChoiceKind::FrameRate);
}
void TForm1::bsSkinComboBox10Change() {
  ChoiceChanged(bsSkinComboBox10, ChoiceKind::SampleRate);
}
