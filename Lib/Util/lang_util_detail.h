// What the lang_util sources share with each other and with their tests.
#pragma once

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/locale/date_time.hpp>

#include <locale>
#include <string>

namespace lang_util::detail {

// Fails an assertion as if at line of lang_util.cpp: logs of programs that
// share the library expect these checks there.
[[noreturn]] void AssertFailedAt(const char* expression, int line, const char* function);

// ToDateTime on the day of baseTime (seconds since 1970 UTC) instead of today.
boost::locale::date_time ToDateTimeAt(boost::gregorian::date d, const std::locale& loc, double baseTime);

// Boost.Format of text with count for its "%1%". Refuses, as
// boost::io::bad_format_string, a directive with a width, precision or tab
// column above 1000: the text is a translation, and "%1$400000000d" would
// build a 400 MB string.
std::string FormatCount(const std::string& text, int count);

}  // namespace lang_util::detail
