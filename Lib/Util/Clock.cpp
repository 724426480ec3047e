/*
 * Raw counter ticks become microseconds at each reading, and the destructor hands over the
 * difference between two such readings.
 */
#include "Lib/Util/Clock.h"

#include "Lib/Core/exc_util.h"
#include "Lib/Util/clock_counter.h"

#include <iostream>

namespace {
int64_t ToMicroseconds(int64_t ticks, double usPerTick) {
  // The cast truncates, so adding 0.5 rounds to nearest: 7 ticks at 0.25 give 1.75, then 2.25,
  // then 2.
  return static_cast<int64_t>(static_cast<double>(ticks) * usPerTick + 0.5);
}
}  // namespace

CClock::CClock() : m_usPerTick(0.0), m_start(0), m_name(nullptr), m_accumulator(nullptr) {
  const int64_t b = PerformanceCounterFrequency();
  LIB_ASSERT(b != 0);
  m_usPerTick = 1000000.0 / static_cast<double>(b);
  // GetTime scales by m_usPerTick, so the factor must be set first.
  m_start = GetTime();
}

CClock::CClock(const char* name) : CClock() { m_name = name; }

CClock::CClock(int64_t* accumulator) : CClock() { m_accumulator = accumulator; }

CClock::CClock(const char* name, int64_t* accumulator, int64_t start) : CClock() {
  m_name = name;
  m_accumulator = accumulator;
  m_start = start;
}

CClock::~CClock() {
  const int64_t elapsed = GetElapsed();
  // With both set, the label wins and the total stays unchanged.
  if (m_name)
    WriteLine(std::cout, m_name, elapsed);
  else if (m_accumulator)
    *m_accumulator += elapsed;
}

int64_t CClock::GetTime() const { return ToMicroseconds(ReadPerformanceCounter(), m_usPerTick); }

int64_t CClock::GetElapsed() const { return GetTime() - m_start; }

void CClock::WriteLine(std::ostream& out, const char* name, int64_t elapsedUs) {
  out << name << ": " << static_cast<double>(elapsedUs) * 0.001 << " ms" << std::endl;
}
