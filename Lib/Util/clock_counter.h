// The high-resolution counter that CClock reads, each platform's own.
#pragma once

#include <cstdint>

int64_t ReadPerformanceCounter();
// Ticks per second of the counter, 0 when it cannot tell.
int64_t PerformanceCounterFrequency();
