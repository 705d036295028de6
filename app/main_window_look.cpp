// The main window: skins, help and about.
#include "app/main_window.h"

void TForm1::Button3Click() {}
