// The skin choice dialog "Select skin": the seven looks by name, each with a
// colour swatch, and a small picture of a window in the highlighted look. It
// is drawn in the look in force; choosing only takes effect after "确定".
#pragma once

#include <QDialog>

#include <optional>

class QListWidget;
class QDialogButtonBox;

// Paints a miniature window in the colours of one skin.
class SkinPreview : public QWidget {
  Q_OBJECT

 public:
  explicit SkinPreview(QWidget* parent = nullptr);
  void setSkin(int index);
  int skin() const { return skin_; }
  QSize sizeHint() const override { return {150, 118}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int skin_ = 0;
};

class TbsSelectSkinDialog : public QDialog {
  Q_OBJECT

 public:
  // `current` is preselected; an index outside the list preselects nothing.
  explicit TbsSelectSkinDialog(int current, QWidget* parent = nullptr);

  // The highlighted skin, -1 when none.
  int selectedIndex() const;

  // Shows the dialog modally; the chosen index when confirmed with a skin
  // highlighted, std::nullopt when cancelled.
  static std::optional<int> Ask(QWidget* parent, int current);

 private:
  QListWidget* list_;
  SkinPreview* preview_;
  QDialogButtonBox* buttons_;
};
