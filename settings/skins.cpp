/*
 * Builds seven skins, each a style sheet made by filling a shared template with the skin's @name
 * values and appending its other lines, plus a palette taken from named colours. Skins load from
 * Qt resources on first use and stay cached per index. ApplySkin sets Fusion, the palette and the
 * sheet for the whole application and records the index in g_current and g_applied, which the
 * other functions read. A separate fixed look, with its own sheet and a hand-set palette, goes
 * only onto eight named controls of a window.
 */
#include "settings/skins.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <array>
#include <optional>

#include "resources/pictures.h"

namespace skins {

namespace {

struct SkinEntry {
  const char* displayName;
  const char* skinFile;  // the identifier the choice table keeps
  const char* resource;  // our style sheet for it
};

// The order of entries is the skin index: index 0 is the first entry, and InRange accepts 0
// through 6.
constexpr std::array<SkinEntry, 7> kSkins = {{
    {"土星战甲", "XFactor.skn", ":/qv/skins/XFactor.qss"},
    {"宇宙战甲", "Luxery.skn", ":/qv/skins/Luxery.qss"},
    {"星河战甲", "XFactor_Premium.skn", ":/qv/skins/XFactor_Premium.qss"},
    {"银河战甲", "Sirius.skn", ":/qv/skins/Sirius.qss"},
    {"金星战甲", "SmartStyle_Silver.skn", ":/qv/skins/SmartStyle_Silver.qss"},
    {"火星战甲", "Laconic.skn", ":/qv/skins/Laconic.qss"},
    {"水星战甲", "IPX.skn", ":/qv/skins/IPX.qss"},
}};

constexpr const char* kTemplate = ":/qv/skins/template.qss";
constexpr const char* kFixedLook = ":/qv/skins/2010Blue_Aero.qss";

bool InRange(int index) { return index >= 0 && index < static_cast<int>(kSkins.size()); }

// Returns an empty string when the resource cannot be opened. LoadSkin treats empty as missing, so
// an empty resource is refused too.
QString ReadResource(const char* path) {
  pictures::InitResources();
  QFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// A skin file: "@name: value;" lines define the names the template uses;
// every other line is a rule of the skin's own, added after the template.
struct Skin {
  // Maps each name to its raw value text. A later definition of the same name replaces an earlier
  // one.
  QHash<QString, QString> names;
  // Holds the filled template, a newline and the skin's own lines. It stays empty when a resource
  // was missing, which makes ApplySkin refuse the skin.
  QString sheet;
  QPalette palette;
  // Notes on undefined names, values that are not colours and missing files. None of them stops
  // the skin from loading.
  QStringList problems;
};

// Palette roles and the names they take their colours from. Disabled text
// roles and the 3-D shades are derived below.
struct RoleName {
  QPalette::ColorRole role;
  const char* name;
};
// PlaceholderText reuses disabled_text, and both link roles share link. A name the skin lacks
// leaves that role at the default palette's colour and adds a problem, because an empty value is
// no valid colour.
constexpr RoleName kPaletteNames[] = {
    {QPalette::Window, "window"},          {QPalette::WindowText, "window_text"},
    {QPalette::Base, "base"},              {QPalette::AlternateBase, "alt_base"},
    {QPalette::Text, "text"},              {QPalette::Button, "button"},
    {QPalette::ButtonText, "button_text"}, {QPalette::Highlight, "accent"},
    {QPalette::HighlightedText, "accent_text"}, {QPalette::ToolTipBase, "tooltip_bg"},
    {QPalette::ToolTipText, "tooltip_text"}, {QPalette::Link, "link"},
    {QPalette::LinkVisited, "link"},       {QPalette::PlaceholderText, "disabled_text"},
};

QColor NamedColour(const Skin& skin, const char* name, QStringList* problems) {
  const QColor colour = QColor::fromString(skin.names.value(QString::fromLatin1(name)));
  if (!colour.isValid() && problems) problems->append(QStringLiteral("@%1 is not a colour").arg(name));
  return colour;
}

QPalette BuildPalette(const Skin& skin, QStringList* problems) {
  QPalette palette;
  for (const RoleName& r : kPaletteNames) {
    const QColor c = NamedColour(skin, r.name, problems);
    if (c.isValid()) palette.setColor(r.role, c);
  }
  const QColor button = palette.color(QPalette::Button);
  // Light, Mid and Dark are shades of Button: lighter(135) gives 135% brightness, and darker(200)
  // halves it. Midlight is set only when grid is given.
  palette.setColor(QPalette::Light, button.lighter(135));
  // Grid lines of lists that draw them from the palette.
  if (const QColor grid = NamedColour(skin, "grid", problems); grid.isValid())
    palette.setColor(QPalette::Midlight, grid);
  palette.setColor(QPalette::Mid, button.darker(130));
  palette.setColor(QPalette::Dark, button.darker(200));
  palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
  palette.setColor(QPalette::BrightText, QColor(255, 255, 255));
  const QColor disabledText = NamedColour(skin, "disabled_text", problems);
  const QColor disabledBg = NamedColour(skin, "disabled_bg", problems);
  // Only these disabled roles are set, and only when the colour is valid. Other disabled roles
  // keep the default palette's colours.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    if (disabledText.isValid()) palette.setColor(QPalette::Disabled, role, disabledText);
  for (auto role : {QPalette::Base, QPalette::Button, QPalette::Highlight})
    if (disabledBg.isValid()) palette.setColor(QPalette::Disabled, role, disabledBg);
  return palette;
}

Skin LoadSkin(int index) {
  Skin skin;
  const QString file = ReadResource(kSkins[index].resource);
  const QString templ = ReadResource(kTemplate);
  // Without either resource the skin keeps an empty sheet and the default palette.
  if (file.isEmpty() || templ.isEmpty()) {
    skin.problems.append(QStringLiteral("skin file or template missing"));
    return skin;
  }
  // Matches a whole line such as "  @accent: #3070c0 ;". The name must start with a lower-case
  // letter or underscore, and the trimmed value excludes the final semicolon. A line with capitals
  // in its name or without that semicolon becomes one of the skin's own rules.
  static const QRegularExpression definition(QStringLiteral(R"(^\s*@([a-z_][a-z0-9_]*)\s*:\s*(.*?)\s*;\s*$)"));
  QStringList ownRules;
  for (const QString& line : file.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = definition.match(line);
    if (m.hasMatch())
      skin.names.insert(m.captured(1), m.captured(2));
    else
      ownRules.append(line);
  }
  // The match takes the longest identifier, so @window_text is never read as @window followed by
  // "_text". For example, "color: @text;" with @text: #222 becomes "color: #222;". An undefined
  // name stays in the sheet as written.
  static const QRegularExpression use(QStringLiteral(R"(@([a-z_][a-z0-9_]*))"));
  QString sheet;
  qsizetype last = 0;
  for (auto it = use.globalMatch(templ); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    sheet += templ.mid(last, m.capturedStart() - last);
    const auto found = skin.names.constFind(m.captured(1));
    if (found == skin.names.constEnd()) {
      skin.problems.append(QStringLiteral("@%1 is not defined").arg(m.captured(1)));
      sheet += m.captured(0);
    } else {
      sheet += *found;
    }
    last = m.capturedEnd();
  }
  // Appends the text after the last match, or the whole template when nothing matched.
  sheet += templ.mid(last);
  // The skin's own rules follow the template, so they win over template rules whose selectors are
  // equally specific.
  skin.sheet = sheet + QLatin1Char('\n') + ownRules.join(QLatin1Char('\n'));
  skin.palette = BuildPalette(skin, &skin.problems);
  return skin;
}

const Skin& SkinAt(int index) {
  // Each slot is filled on first use and never reloaded, so a skin that failed to load stays
  // empty. The index must lie in 0..6, and callers check it with InRange first.
  static std::array<std::optional<Skin>, kSkins.size()> cache;
  if (!cache[index]) cache[index] = LoadSkin(index);
  return *cache[index];
}

// This is the index in force before any skin is applied. g_applied stays false until an ApplySkin
// call succeeds.
int g_current = kInitialSkin;
bool g_applied = false;

// The fixed look's own colours, for delegates that paint from the palette.
QPalette FixedPalette() {
  QPalette p;
  const QColor text(0x15, 0x42, 0x8b);
  p.setColor(QPalette::Window, QColor(0xe4, 0xef, 0xfc));
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, QColor(0xff, 0xff, 0xff));
  p.setColor(QPalette::AlternateBase, QColor(0xf4, 0xf8, 0xfd));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, QColor(0xdc, 0xea, 0xfa));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Highlight, QColor(0xfd, 0xe5, 0x9a));
  p.setColor(QPalette::HighlightedText, text);
  p.setColor(QPalette::PlaceholderText, QColor(0x6f, 0x86, 0xa8));
  p.setColor(QPalette::Light, QColor(0xff, 0xff, 0xff));
  p.setColor(QPalette::Midlight, QColor(0xee, 0xf4, 0xfc));
  p.setColor(QPalette::Mid, QColor(0xa9, 0xc3, 0xe6));
  p.setColor(QPalette::Dark, QColor(0x8d, 0xb2, 0xe3));
  p.setColor(QPalette::Shadow, QColor(0x5a, 0x7a, 0xa8));
  p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xff));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Link, QColor(0x0b, 0x5c, 0xc0));
  p.setColor(QPalette::LinkVisited, QColor(0x0b, 0x5c, 0xc0));
  p.setColor(QPalette::BrightText, QColor(0xff, 0xff, 0xff));
  const QColor greyed(0x9a, 0xa9, 0xbc);
  // HighlightedText is greyed here as well, which BuildPalette does not do.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
    p.setColor(QPalette::Disabled, role, greyed);
  for (auto role : {QPalette::Base, QPalette::Button, QPalette::Highlight})
    p.setColor(QPalette::Disabled, role, QColor(0xf3, 0xf6, 0xfa));
  return p;
}

}  // namespace

int SkinCount() { return static_cast<int>(kSkins.size()); }

QString SkinDisplayName(int index) {
  return InRange(index) ? QString::fromUtf8(kSkins[index].displayName) : QString();
}

QString SkinFileName(int index) {
  return InRange(index) ? QString::fromUtf8(kSkins[index].skinFile) : QString();
}

// For an index outside 0..6, or a skin with an empty sheet, it returns false and changes nothing,
// so g_current keeps its value.
bool ApplySkin(int index) {
  if (!InRange(index)) return false;
  const Skin& skin = SkinAt(index);
  if (skin.sheet.isEmpty()) return false;
  // The sheets are drawn over Fusion; another base style (a desktop's own
  // theme plug-in) would change shapes the sheets leave to it.
  if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(skin.palette);
  qApp->setStyleSheet(skin.sheet);
  g_current = index;
  g_applied = true;
  return true;
}

int CurrentSkin() { return g_current; }
bool IsSkinApplied() { return g_applied; }

void EnsureSkinApplied() {
  // After a failed apply g_applied stays false, so a later call tries the same index again.
  if (!g_applied) ApplySkin(g_current);
}

// An index outside the range gives an empty sheet or a default palette without touching the cache.
QString SkinStyleSheet(int index) { return InRange(index) ? SkinAt(index).sheet : QString(); }
QPalette SkinPalette(int index) { return InRange(index) ? SkinAt(index).palette : QPalette(); }

QStringList SkinProblems(int index) {
  if (!InRange(index)) return {QStringLiteral("no skin %1").arg(index)};
  return SkinAt(index).problems;
}

// Returns six colours in Swatch's field order from the cached palette. An index outside the range
// gives the default palette's colours.
Swatch SkinSwatch(int index) {
  const QPalette p = SkinPalette(index);
  return {p.color(QPalette::Window), p.color(QPalette::Base),   p.color(QPalette::Text),
          p.color(QPalette::Highlight), p.color(QPalette::Button), p.color(QPalette::ButtonText)};
}

QString FixedLookName() { return QStringLiteral("2010Blue_Aero.skn"); }

QString FixedLookStyleSheet() {
  // The sheet is read on the first call and kept. An unreadable resource stays an empty sheet for
  // the rest of the run.
  static const QString sheet = ReadResource(kFixedLook);
  return sheet;
}

QStringList FixedLookControlNames() {
  return {QStringLiteral("bsSkinMenuSpeedButton1"), QStringLiteral("bsSkinButton2"),
          QStringLiteral("bsSkinButton9"),          QStringLiteral("bsSkinButton10"),
          QStringLiteral("bsSkinButton11"),         QStringLiteral("bsSkinButton12"),
          QStringLiteral("bsSkinOfficeComboBox2"),  QStringLiteral("bsSkinOfficeComboBox1")};
}

void ApplyFixedLookTo(QWidget* control) {
  if (!control) return;
  // The palette goes on the control alone, so only it and its children take the fixed colours, not
  // the application.
  control->setPalette(FixedPalette());
  control->setStyleSheet(FixedLookStyleSheet());
}

// findChild searches all descendants and takes the first match for each name. The count says how
// many of the eight names were found, for example 6 when two controls are absent.
int ApplyFixedLook(QWidget* window) {
  if (!window) return 0;
  int found = 0;
  for (const QString& name : FixedLookControlNames()) {
    if (QWidget* control = window->findChild<QWidget*>(name)) {
      ApplyFixedLookTo(control);
      ++found;
    }
  }
  return found;
}

}  // namespace skins
