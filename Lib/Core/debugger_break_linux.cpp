// Linux stand-in for a guarded breakpoint: trap only when a tracer (a
// debugger) is attached, otherwise do nothing.
#include "Lib/Core/exc_util.h"

#include <csignal>
#include <fstream>
#include <string>

namespace {
bool TracerAttached() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "TracerPid:") {
      long pid = 0;
      status >> pid;
      return pid != 0;
    }
    status.ignore(4096, '\n');
  }
  return false;
}

void IgnoreTrap(int) {}
}  // namespace

namespace exc_util {
void BreakIntoDebugger() {
  if (!TracerAttached()) return;
  // A debugger stops on the signal before any handler runs. A tracer that
  // passes the signal on (strace, or a debugger told to) must not end the
  // process, so the trap is caught by a handler that does nothing.
  struct sigaction guard = {};
  struct sigaction previous = {};
  guard.sa_handler = IgnoreTrap;
  sigemptyset(&guard.sa_mask);
  if (sigaction(SIGTRAP, &guard, &previous) != 0) return;
  std::raise(SIGTRAP);
  sigaction(SIGTRAP, &previous, nullptr);
}
}  // namespace exc_util
