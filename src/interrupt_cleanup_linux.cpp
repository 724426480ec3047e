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
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current;
    if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&signals, number);
    any = true;
  }
  if (!any) return;
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    for (;;) {
      int caught = 0;
      if (sigwait(&signals, &caught) != 0) continue;
      const CleanupLock held = LockCleanup();
      RemoveRegisteredTemporaries(held);
      _exit(128 + caught);
    }
  }).detach();
}
