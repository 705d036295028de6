// The main window: the preview pane.
#include "app/main_window.h"

void TForm1::Button31Click() {}

void TForm1::StopPreview() {}
