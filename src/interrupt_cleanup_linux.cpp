// Linux: the signals stay blocked in every thread, and one thread takes them
// with sigwait, so that the cleanup runs as ordinary code, lock included.
// Before it removes anything it stops every other thread: one that was about
// to open an output (the texture library creates the file it writes) would
// otherwise make a temporary anew between the removal and the exit.
#include "src/interrupt_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<int> g_stopped{0};

// Runs on a thread told to stop: it stays here until the process ends.
void StopHere(int) {
  g_stopped.fetch_add(1);
  for (;;) pause();
}

// Up to this many threads are told to stop; the process has about as many as the machine has cores.
constexpr int kMaxThreads = 1024;

// Tells every thread but the calling one to stop, and waits (up to about a
// second) until all that are still there have. New threads are told too. No
// allocation: a stopped thread may hold the allocator's lock.
void StopOtherThreads() {
  struct sigaction stop = {};
  stop.sa_handler = StopHere;
  sigemptyset(&stop.sa_mask);
  if (sigaction(SIGRTMIN, &stop, nullptr) != 0) return;
  const pid_t process = getpid();
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  pid_t told[kMaxThreads];
  int toldCount = 0;
  for (int round = 0; round < 1000; ++round) {
    const int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int others = 0;
    alignas(8) char buffer[4096];
    for (long n; (n = syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
      for (long at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        at += entry->d_reclen;
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (tid <= 0 || tid == self) continue;
        ++others;
        bool known = false;
        for (int i = 0; i < toldCount && !known; ++i) known = told[i] == tid;
        if (known || toldCount == kMaxThreads) continue;
        if (syscall(SYS_tgkill, process, tid, SIGRTMIN) == 0) told[toldCount++] = tid;
      }
    }
    close(fd);
    if (g_stopped.load() >= others) return;
    usleep(1000);
  }
}

}  // namespace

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
      StopOtherThreads();
      ForEachRegisteredTemporary(held, [](const std::string& path) { ::unlink(path.c_str()); });
      _exit(128 + caught);
    }
  }).detach();
}
