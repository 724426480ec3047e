// Windows: the performance counter.
#include "Lib/Util/clock_counter.h"

#include <windows.h>

// Gives raw ticks; a difference of two readings divided by PerformanceCounterFrequency() is in
// seconds.
int64_t ReadPerformanceCounter() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

int64_t PerformanceCounterFrequency() {
  LARGE_INTEGER frequency;
  // The uninitialised frequency is read only after the query succeeds.
  return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}
