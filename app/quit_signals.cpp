/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal through a pipe. The handler writes the signal
 * number as one byte, a socket notifier on the read end runs Read on the event loop, and Read
 * drains the pipe and emits QuitRequested once, for the first signal.
 */
#include "app/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace app {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int signal) {
  // errno is restored because write may change it under the interrupted code.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);  // full pipe: one is enough
  errno = saved;
}

}  // namespace

TQuitSignals::TQuitSignals(QObject* parent) : QObject(parent) {
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TQuitSignals::Read);
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : kSignals) sigaction(s, &sa, nullptr);
}

TQuitSignals::~TQuitSignals() {
  if (g_pipe[0] < 0) return;
  for (int s : kSignals) std::signal(s, SIG_DFL);
  delete notifier_;
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void TQuitSignals::Read() {
  unsigned char bytes[16];
  ssize_t n;
  int first = 0;
  while ((n = read(g_pipe[0], bytes, sizeof bytes)) > 0)
    if (!first) first = bytes[0];
  // A later signal is drained but emits nothing.
  if (first == 0 || received_ != 0) return;
  received_ = first;
  emit QuitRequested(first);
}

void ExitAfter(int status, int signal) {
  if (signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  std::exit(status);
}

}  // namespace app
