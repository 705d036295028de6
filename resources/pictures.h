// The program's own pictures: button images, format-group icons, the
// placeholder that covers the empty queue and the program's icon.
//
// Every picture is drawn from vector sources (SVG in the resource library, or
// painted in code), so it is sharp at any scale: ask for the logical size and
// the device pixel ratio of the screen it goes to. Call from the GUI thread.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPalette;

namespace pictures {

enum class Picture {
  // Toolbar.
  Add,
  Start,
  Stop,
  Pause,
  Resume,
  Options,
  // Queue panel and output-folder row.
  Delete,
  Clear,
  MoveDown,
  MoveUp,
  Rename,
  Browse,
  OpenFolder,
  // Preview pane.
  PreviewPlay,
  PreviewPause,
  PreviewStop,
  SoundOn,
  SoundOff,
  Snapshot,
  PreviewSettings,
  // The program.
  Program,
};

// Makes the resource library's files reachable; harmless to call again.
// Every function below calls it, so callers only need it for direct ":/" paths.
void InitResources();

// Resource path of the picture's SVG source.
QString SourcePath(Picture picture);
// The size the picture is drawn for, in logical pixels (toolbar and queue
// buttons 32, preview buttons 16, program icon 64). Other sizes scale cleanly.
QSize DesignSize(Picture picture);

// The picture at `logical` size for a screen of `dpr`; the pixmap carries the
// ratio. `greyed` gives the disabled-looking image: grey, faded, flatter.
QPixmap Render(Picture picture, QSize logical, qreal dpr, bool greyed = false);
QPixmap Render(Picture picture, qreal dpr, bool greyed = false);

// An icon that renders sharply at any size and ratio. The normal icon shows
// the greyed image in QIcon::Disabled mode, so a disabled button greys itself;
// the greyed icon shows the greyed image in every mode.
QIcon NormalIcon(Picture picture);
QIcon GreyedIcon(Picture picture);
inline QIcon ButtonIcon(Picture picture, bool greyed) {
  return greyed ? GreyedIcon(picture) : NormalIcon(picture);
}

// The icon of a format group (the category and format lists): groups 0, 1, 3,
// 6, 10 and 29 have one; any other group gets a null icon. The lists show them
// at 48 x 48 (categories) and 32 x 32 (formats).
bool HasGroupIcon(int group);
QIcon GroupIcon(int group);
QPixmap GroupPixmap(int group, int size, qreal dpr);

// The program's icon (window icon, any size) and its PNG with transparency
// (the about dialog): 64 x 64 logical, sharp at ratio 1 and 2.
QIcon ProgramIcon();
QPixmap ProgramPng(qreal dpr);

// The picture over the empty queue: tells a new user to add files and to pick
// a format below. Drawn in the colours of `palette` so it sits well in every
// look; 552 x 238 logical pixels.
inline constexpr QSize kPlaceholderSize{552, 238};
QPixmap PlaceholderPicture(const QPalette& palette, qreal dpr);

}  // namespace pictures
