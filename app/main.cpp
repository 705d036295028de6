// The window program; see app/program.h for the order of its start.
#include "app/program.h"

int main(int argc, char** argv) {
  int status = 0;
  int signal = 0;
  {
    app::TProgram program(argc, argv);
    status = program.Exec();
    signal = program.QuitSignal();
  }
  app::ExitAfter(status, signal);
}
