// Dresses the main window in the program's pictures: finds its controls by
// objectName() and gives each its picture, the fixed look to the toolbar and
// the format lists, and the placeholder picture to the empty-queue panel.
// GUI thread; call once the window's controls exist (the start-up sequence).
#pragma once

class QLabel;
class QWidget;

namespace look {

// Returns how many of the known controls were found. A button's icon shows
// its greyed image whenever the button is disabled, so enabling and
// disabling it is all the control-state table needs to do.
int DressMainWindow(QWidget* window);

// Shows the empty-queue picture in `label` and keeps it in the colours of
// the look in force (it is drawn again whenever the skin changes).
void ShowPlaceholder(QLabel* label);

}  // namespace look
