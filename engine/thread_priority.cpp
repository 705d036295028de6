#include "engine/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

bool ApplyThreadPriority(TThreadPriority priority) {
  if (priority == TThreadPriority::tpNormal) return true;  // a new thread starts as the process runs
  if (priority == TThreadPriority::tpIdle) {
    sched_param param{};
    return pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0;
  }
  const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  const int nice = priority == TThreadPriority::tpLowest ? 19 : 10;
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, tid);
  // Never above the process's own niceness: lowering it needs privileges.
  return setpriority(PRIO_PROCESS, tid, errno == 0 ? std::max(nice, current) : nice) == 0;
}
