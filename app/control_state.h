// The control-state table: which user controls are enabled, shown, and
// whether a button shows its normal or its greyed image after each operation
// that changes them. One table, applied by one function; a menu twin always
// takes its button's enabled state.
#pragma once

#include <QList>
#include <QWidget>
#include <array>
#include <functional>

class QAction;

namespace app {

enum class Operation { Initial, FileAdded, Start, Pause, Resume, Stop, BatchEnd, Clear, Remove };

enum class Control {
  AddControls,  // "添加" and the six add menu items
  Start,        // "开始" / "开始转换"
  Stop,         // "停止" / "停止转换"
  Pause,        // "暂停" / "暂停转换"
  Resume,       // "继续" / "继续继续"
  Delete,       // "删除" / "删除选择"
  Rename,       // "重命名" / "重新命名"
  Clear,        // "清空" / "清空文件"
  Settings,     // category, format and the six choice lists, "浏览"
  Placeholder,  // the picture over the empty queue
};
inline constexpr int kControlCount = 10;

enum class Enable { Same, On, Off, OnIfEntries };
enum class Visibility { Same, Shown, Hidden, ShownIfEmpty };

struct Cell {
  Enable enable = Enable::Same;
  Visibility visibility = Visibility::Same;
};

// The widgets and menu items that make up one control of the table.
struct ControlWidgets {
  QList<QWidget*> widgets;
  QList<QAction*> actions;  // menu twins
  bool hasImages = false;   // a button with a normal and a greyed image
};

// Applies one column. hasEntries decides the cells that depend on whether
// the queue still holds an entry. setImage gives a button its normal
// (greyed = false) or greyed image.
class ControlStates {
 public:
  std::array<ControlWidgets, kControlCount> controls;
  std::function<void(QWidget* button, bool greyed)> setImage;

  void Apply(Operation op, bool hasEntries);
  ControlWidgets& operator[](Control c) { return controls[static_cast<int>(c)]; }
};

}  // namespace app
