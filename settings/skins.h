// The program's looks: seven selectable skins that restyle every window, and
// the fixed look of the toolbar's big buttons and the two format lists, which
// no choice changes. A skin is a Qt style sheet made from the shared template
// and the skin's own file (resources/skins/), plus a matching palette for
// what style sheets do not reach (item delegates, links, custom painting).
//
// GUI thread only; needs a QApplication.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

class QWidget;

namespace skins {

// The index in force before any stored choice is applied.
inline constexpr int kInitialSkin = 1;

// The seven skins, index 0 to 6.
int SkinCount();
// "土星战甲" … "水星战甲"; empty outside 0..6.
QString SkinDisplayName(int index);
// The skin's identifier, kept from the original skin files: "XFactor.skn" …
QString SkinFileName(int index);

// Makes `index` the look of the whole application at once (every window and
// dialog, open or still to come). False, and nothing changes, outside 0..6.
bool ApplySkin(int index);
// The index in force: kInitialSkin until a skin is applied.
int CurrentSkin();
// Whether any skin has been applied in this process.
bool IsSkinApplied();
// Applies the index in force when no skin has been applied yet, so that the
// program never shows without a look.
void EnsureSkinApplied();

// The skin's full style sheet and palette (what ApplySkin installs).
QString SkinStyleSheet(int index);
QPalette SkinPalette(int index);
// What is wrong with a skin's file: names the template uses that the skin
// does not define, palette colours that do not parse. Empty when sound.
QStringList SkinProblems(int index);

// A few of the skin's colours, for a preview swatch.
struct Swatch {
  QColor window, base, text, accent, button, buttonText;
};
Swatch SkinSwatch(int index);

// The fixed look ("2010Blue_Aero.skn").
QString FixedLookName();
QString FixedLookStyleSheet();
// objectName() of the controls that keep the fixed look: the toolbar buttons
// "添加", "开始", "停止", "暂停", "继续", "选项" and the category and format lists.
QStringList FixedLookControlNames();
// Gives `control` the fixed look: its own style sheet, which wins over any
// skin, and a palette of its own for what the style sheet does not paint.
void ApplyFixedLookTo(QWidget* control);
// Finds the fixed-look controls among `window`'s children by name and gives
// each the fixed look. Returns how many were found.
int ApplyFixedLook(QWidget* window);

}  // namespace skins
