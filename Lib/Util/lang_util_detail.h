// What the lang_util sources share with each other and with their tests.
#pragma once

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/locale/date_time.hpp>

#include <locale>

namespace lang_util::detail {

// Fails an assertion as if at line of lang_util.cpp: logs of programs that
// share the library expect these checks there.
[[noreturn]] void AssertFailedAt(const char* expression, int line, const char* function);

// ToDateTime on the day of baseTime (seconds since 1970 UTC) instead of today.
boost::locale::date_time ToDateTimeAt(boost::gregorian::date d, const std::locale& loc, double baseTime);

}  // namespace lang_util::detail
