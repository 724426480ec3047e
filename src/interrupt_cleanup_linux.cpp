// Linux: the signals stay blocked in every thread, and one thread takes them
// with sigwait, so that the cleanup runs as ordinary code, lock included.
#include "src/interrupt_cleanup.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

void InstallInterruptCleanup() {
  sigset_t signals;
  sigemptyset(&signals);
  bool any = false;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current;
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&signals, signal);
    any = true;
  }
  if (!any) return;
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    for (;;) {
      int signal = 0;
      if (sigwait(&signals, &signal) != 0) continue;
      const CleanupLock held = LockCleanup();
      RemoveRegisteredTemporaries(held);
      _exit(128 + signal);
    }
  }).detach();
}
