/*
 * Raises ShownTextChanged only when currentText differs from the text last recorded in shown_,
 * whether the index changes through the user or through SelectPosition.
 */
#include "app/choice_combo.h"

namespace app {

TChoiceCombo::TChoiceCombo(QWidget* parent) : QComboBox(parent) {
  setMaxVisibleItems(8);
  connect(this, &QComboBox::currentIndexChanged, this, [this] { CheckShownText(); });
}

void TChoiceCombo::Refill(const QStringList& items) {
  const QSignalBlocker quiet(this);
  clear();
  addItems(items);
}

void TChoiceCombo::SelectPosition(int position) {
  {
    const QSignalBlocker quiet(this);
    setCurrentIndex(position);
  }
  CheckShownText();
}

void TChoiceCombo::CheckShownText() {
  if (currentText() == shown_) return;
  shown_ = currentText();
  emit ShownTextChanged();
}

}  // namespace app
