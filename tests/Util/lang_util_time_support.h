// Helpers for the lang_util time tests, which run in several time zones.
#pragma once

#include "Lib/Core/exc_util.h"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

// Seconds since 1970 of a local wall-clock time in the process's zone.
inline std::int64_t LocalTime(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Expects call to fail the assertion expression, reported at line of lang_util.cpp.
inline void ExpectAssertionAt(const std::function<void()>& call, const std::string& expression, int line) {
  try {
    call();
    ADD_FAILURE() << "no assertion";
  } catch (const AssertException& e) {
    const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "Assertion `" + expression + "' failed.");
    const int* thrownAt = boost::get_error_info<boost::throw_line>(e);
    ASSERT_TRUE(thrownAt);
    EXPECT_EQ(*thrownAt, line);
    const char* const* file = boost::get_error_info<boost::throw_file>(e);
    ASSERT_TRUE(file);
    const std::string name = *file;
    const std::string expectedEnd = "Lib/Util/lang_util.cpp";
    EXPECT_TRUE(name.size() >= expectedEnd.size() && name.compare(name.size() - expectedEnd.size(), std::string::npos,
                                                                  expectedEnd) == 0)
        << name;
  }
}
