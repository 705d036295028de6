// The window ends as by its close button when the system asks the program
// to end (SIGTERM at log-out, SIGINT, SIGHUP): the running conversions stop
// and leave nothing behind, instead of the process dying mid-write or, with
// SDL's own handlers catching the signal, not ending at all.
//
// Main thread, once each: KeepSignalsFromSdl before anything starts SDL,
// CloseOnTerminationSignals once the window exists.
#pragma once

class QWidget;

namespace app {

void KeepSignalsFromSdl();
void CloseOnTerminationSignals(QWidget* window);

}  // namespace app
