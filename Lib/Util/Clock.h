// Scoped timer on the high-resolution counter, in whole microseconds.
//
// With a label it prints "label: N ms" when it goes out of scope; with a
// pointer to a total it adds the elapsed microseconds to it instead.
#pragma once

#include <cstdint>
#include <iosfwd>

class CClock {
 public:
  CClock();
  // The label is not copied and must outlive the clock.
  explicit CClock(const char* name);
  // No lock: a total shared between threads needs the caller's.
  explicit CClock(int64_t* accumulator);
  ~CClock();

  int64_t GetTime() const;
  int64_t GetElapsed() const;

 protected:
  // Lets tests pretend the clock started at start.
  CClock(const char* name, int64_t* accumulator, int64_t start);
  // The line the destructor prints for a label.
  static void WriteLine(std::ostream& out, const char* name, int64_t elapsedUs);

 private:
  double m_usPerTick;
  int64_t m_start;
  const char* m_name;
  int64_t* m_accumulator;
};
