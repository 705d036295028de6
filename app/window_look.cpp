#include "app/window_look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QToolButton>

#include "resources/pictures.h"
#include "settings/skins.h"

namespace look {

namespace {

using pictures::Picture;

struct Dress {
  const char* name;
  Picture picture;
  int iconSize;
  bool captioned;  // the caption stays beside or under the picture
};

// The main window's picture buttons. The toolbar's big buttons show their
// picture above the caption; the others beside it or alone.
constexpr Dress kButtons[] = {
    {"bsSkinMenuSpeedButton1", Picture::Add, 32, true},
    {"bsSkinButton2", Picture::Start, 32, true},
    {"bsSkinButton9", Picture::Stop, 32, true},
    {"bsSkinButton10", Picture::Pause, 32, true},
    {"bsSkinButton11", Picture::Resume, 32, true},
    {"bsSkinButton12", Picture::Options, 32, true},
    {"bsSkinButton7", Picture::Delete, 16, true},
    {"bsSkinButton8", Picture::Clear, 16, true},
    {"bsSkinButton4", Picture::MoveDown, 16, true},
    {"bsSkinButton3", Picture::MoveUp, 16, true},
    {"bsSkinButton21", Picture::Rename, 16, true},
    {"bsSkinButton5", Picture::Browse, 16, true},
    {"bsSkinButton6", Picture::OpenFolder, 16, true},
    {"bsSkinButton13", Picture::PreviewPlay, 16, false},
    {"bsSkinButton14", Picture::PreviewPause, 16, false},
    {"bsSkinButton15", Picture::PreviewStop, 16, false},
    {"bsSkinButton16", Picture::SoundOn, 16, false},
    {"bsSkinButton20", Picture::SoundOff, 16, false},
    {"bsSkinButton22", Picture::Snapshot, 16, false},
    {"bsSkinButton23", Picture::PreviewSettings, 16, false},
};

// Draws the placeholder again when the look or the screen changes.
class PlaceholderFollower : public QObject {
 public:
  explicit PlaceholderFollower(QLabel* label) : QObject(label), label_(label) {
    setObjectName(QStringLiteral("qvPlaceholderFollower"));
    label->installEventFilter(this);
  }
  // The skin's palette, not the label's: a style sheet's transparent label
  // background turns the label's own base colour transparent black.
  void Draw() {
    label_->setPixmap(pictures::PlaceholderPicture(QApplication::palette(), label_->devicePixelRatioF()));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_) {
      switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::Show:
          Draw();
          break;
        default:
          break;
      }
    }
    return false;
  }

 private:
  QLabel* label_;
};

}  // namespace

void ShowPlaceholder(QLabel* label) {
  if (!label) return;
  auto* follower = label->findChild<PlaceholderFollower*>(QStringLiteral("qvPlaceholderFollower"),
                                                          Qt::FindDirectChildrenOnly);
  if (!follower) follower = new PlaceholderFollower(label);
  label->setAlignment(Qt::AlignCenter);
  follower->Draw();
}

int DressMainWindow(QWidget* window) {
  if (!window) return 0;
  int found = 0;
  for (const Dress& d : kButtons) {
    auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(d.name));
    if (!button) continue;
    button->setIcon(pictures::NormalIcon(d.picture));
    button->setIconSize(QSize(d.iconSize, d.iconSize));
    // A tool button shows only its icon once it has one; keep the caption.
    auto* tool = qobject_cast<QToolButton*>(button);
    if (tool && d.captioned && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
      tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ++found;
  }
  if (auto* placeholder = window->findChild<QLabel*>(QStringLiteral("bsSkinPanel5"))) {
    ShowPlaceholder(placeholder);
    ++found;
  }
  found += skins::ApplyFixedLook(window);
  // A plain widget as the main window draws a look's background (a gradient
  // too) only when asked to.
  window->setAttribute(Qt::WA_StyledBackground);
  QApplication::setWindowIcon(pictures::ProgramIcon());
  return found;
}

}  // namespace look
