// Linux: the monotonic clock, in its own ticks.
#include "Lib/Util/clock_counter.h"

#include <chrono>

namespace {
using Counter = std::chrono::steady_clock;
}  // namespace

int64_t ReadPerformanceCounter() { return Counter::now().time_since_epoch().count(); }

int64_t PerformanceCounterFrequency() {
  return Counter::period::num == 1 ? static_cast<int64_t>(Counter::period::den) : 0;
}
