#include "platform/interrupts.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>
#include <utility>

#include "platform/temporary_paths.h"

namespace vorpa::platform {

void EndOnInterrupt(std::function<void(int)> onInterrupt) {
  sigset_t signals;
  ::sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaddset(&signals, signal);
  // Blocked here, and so in every thread started from now on: only sigwait
  // below takes them, on a thread that may lock and allocate.
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, onInterrupt = std::move(onInterrupt)] {
    int signal = 0;
    while (::sigwait(&signals, &signal) != 0) {
    }
    RemoveTemporaryPathsForGood();
    if (onInterrupt) onInterrupt(signal);
    ::_exit(128 + signal);
  }).detach();
}

void FailWritesPastTheSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace vorpa::platform
