#include "app/control_state.h"

#include <QAction>

namespace app {
namespace {

using E = Enable;
using V = Visibility;
constexpr Cell _{};
constexpr Cell On{E::On, V::Same};
constexpr Cell Off{E::Off, V::Same};

// Rows: controls in the order of Control; columns: operations in the order
// of Operation.
constexpr Cell kTable[kControlCount][9] = {
    // Initial, File added, Start, Pause, Resume, Stop, Batch end, Clear, Remove
    /* add controls */ {On, _, Off, _, _, On, On, On, _},
    /* 开始 */ {Off, On, Off, _, _, On, On, Off, {E::OnIfEntries, V::Same}},
    /* 停止 */ {Off, _, On, _, _, Off, Off, _, _},
    /* 暂停 */ {{E::Off, V::Shown}, _, On, {E::Off, V::Hidden}, {E::On, V::Shown}, _, Off, _, _},
    /* 继续 */ {{E::Off, V::Hidden}, _, Off, {E::On, V::Shown}, {E::Off, V::Hidden}, _, Off, _, _},
    /* 删除 */ {Off, On, Off, _, _, _, Off, Off, {E::OnIfEntries, V::Same}},
    /* 重命名 */ {Off, On, Off, _, _, _, Off, Off, {E::OnIfEntries, V::Same}},
    /* 清空 */ {Off, On, Off, _, _, _, On, Off, {E::OnIfEntries, V::Same}},
    /* settings */ {On, _, Off, _, _, On, On, _, _},
    /* placeholder */
    {{E::Same, V::Shown}, {E::Same, V::Hidden}, _, _, _, _, _, {E::Same, V::Shown},
     {E::Same, V::ShownIfEmpty}},
};

}  // namespace

void ControlStates::Apply(Operation op, bool hasEntries) {
  for (int c = 0; c < kControlCount; ++c) {
    const Cell& cell = kTable[c][static_cast<int>(op)];
    ControlWidgets& cw = controls[c];
    if (cell.enable != Enable::Same) {
      const bool on = cell.enable == Enable::On || (cell.enable == Enable::OnIfEntries && hasEntries);
      for (QWidget* w : cw.widgets) {
        w->setEnabled(on);
        if (cw.hasImages && setImage) setImage(w, !on);
      }
      for (QAction* a : cw.actions) a->setEnabled(on);
    }
    if (cell.visibility != Visibility::Same) {
      const bool shown = cell.visibility == Visibility::Shown ||
                         (cell.visibility == Visibility::ShownIfEmpty && !hasEntries);
      for (QWidget* w : cw.widgets) w->setVisible(shown);
    }
  }
}

}  // namespace app
