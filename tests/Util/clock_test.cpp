/*
 * Tests CClock, a scope timer that reports from its destructor: it either prints a labelled line
 * to std::cout or adds the elapsed microseconds to a caller's counter. Long spans are faked by
 * passing a start time in the past, taken from a second clock, and CoutCapture collects what is
 * printed.
 */
#include "Lib/Util/Clock.h"
#include "tests/Core/capture_cout.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <thread>

namespace {

// Makes the constructor with an explicit start time and the line formatter callable from the
// tests.
class TestClock : public CClock {
 public:
  TestClock(const char* name, int64_t* accumulator, int64_t start) : CClock(name, accumulator, start) {}
  using CClock::WriteLine;
};

TEST(Clock, LineForElapsedMicroseconds) {
  struct Case {
    const char* name;
    int64_t us;
    const char* line;
  };
  // Milliseconds print with six significant digits, so 1234.567 becomes 1234.57 and one million
  // switches to exponent form.
  const Case cases[] = {
      {"transform", 1234567, "transform: 1234.57 ms\n"},
      {"transform", 1500, "transform: 1.5 ms\n"},
      {"transform", 0, "transform: 0 ms\n"},
      {"transform", 1000000000, "transform: 1e+06 ms\n"},
      {"transform", 999999000, "transform: 999999 ms\n"},
      {"  cosinePowerFilter", 250, "  cosinePowerFilter: 0.25 ms\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    TestClock::WriteLine(out, c.name, c.us);
    EXPECT_EQ(out.str(), c.line) << c.us;
  }
}

TEST(Clock, LabelledClockPrintsOnDestruction) {
  CoutCapture capture;
  {
    CClock clock("  cosinePowerFilter");
    EXPECT_EQ(capture.Text(), "");
  }
  {
    CClock probe;
    int64_t unused = 0;
    // Given both a name and a counter, the clock prints. Six digits hide the few extra
    // microseconds since the probe was read.
    TestClock clock("compress", &unused, probe.GetTime() - 1000000000);
  }
  const std::string text = capture.Text();
  const std::string first = text.substr(0, text.find('\n') + 1);
  const std::string prefix = "  cosinePowerFilter: ";
  ASSERT_EQ(first.compare(0, prefix.size(), prefix), 0) << text;
  // The 4 is the length of " ms\n".
  const std::string number = first.substr(prefix.size(), first.size() - prefix.size() - 4);
  EXPECT_EQ(number.find_first_not_of("0123456789.e+-"), std::string::npos) << text;
  EXPECT_EQ(first.substr(first.size() - 4), " ms\n") << text;
  EXPECT_EQ(text.substr(first.size()), "compress: 1e+06 ms\n");
}

TEST(Clock, AccumulatorAddsElapsedAndPrintsNothing) {
  CoutCapture capture;
  // Starting at 5 tells adding from overwriting.
  int64_t total = 5;
  {
    CClock probe;
    TestClock clock(nullptr, &total, probe.GetTime() - 2000);
  }
  EXPECT_GE(total, 5 + 2000);
  const int64_t afterFirst = total;
  {
    CClock clock(&total);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(clock.GetElapsed(), 2000);
  }
  EXPECT_GE(total, afterFirst + 2000);
  EXPECT_EQ(capture.Text(), "");
}

TEST(Clock, TimeIsMonotonicMicroseconds) {
  CClock clock;
  const int64_t before = clock.GetTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  const int64_t after = clock.GetTime();
  EXPECT_GE(after - before, 3000);
  // A clock counting nanoseconds would fail this bound after 3 ms.
  EXPECT_LT(after - before, 3000000);
}

}  // namespace
