// A choice list of the tab "音视频高级设置": its change is raised only when
// the text it shows changes, whether the user picks an item or the program
// refills the list and selects a position.
#pragma once

#include <QComboBox>

namespace app {

class TChoiceCombo final : public QComboBox {
  Q_OBJECT
 public:
  explicit TChoiceCombo(QWidget* parent = nullptr);

  // Replaces the items; raises nothing. The shown text counts as unchanged
  // until a position is selected.
  void Refill(const QStringList& items);
  // Selects a position (-1 for none) and raises ShownTextChanged when the
  // text now shown differs from the text shown before.
  void SelectPosition(int position);

 signals:
  void ShownTextChanged();

 private:
  void CheckShownText();
  QString shown_;
};

}  // namespace app
