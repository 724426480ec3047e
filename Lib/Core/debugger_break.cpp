// Linux stand-in for a structured-exception guarded breakpoint: trap only
// when a tracer (a debugger) is attached, otherwise do nothing.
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
}  // namespace

namespace exc_util {
void BreakIntoDebugger() {
  if (TracerAttached()) std::raise(SIGTRAP);
}
}  // namespace exc_util
